// SPDX-License-Identifier: MIT
#include "ui/choice_rule_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "session/controls.h"

namespace chaosplane {
namespace {

// The custom entry is added after every named rule, so its combo index equals NamedRules().size();
// RuleIndexOf returns that index for a rule it cannot name, and ShowRule and Settings treat it, or
// any index past the named rules, as custom.
const QString kCustom = QStringLiteral("Custom offsets");

// Writes offsets as "1, -1"; an empty list gives an empty string.
QString OffsetText(const std::vector<std::int32_t>& offsets) {
  QStringList parts;
  for (const std::int32_t offset : offsets) {
    parts << QString::number(offset);
  }
  return parts.join(QStringLiteral(", "));
}

// The named rule that the state's rule is, or the custom entry after them.
int RuleIndexOf(const PlaneState& state) {
  // Takes only the first OffsetCount offsets, with the count clamped to 0..MaxRuleOffsets so it
  // never reaches past the array; a count of 2 over {1, -1, …} gives {1, -1}.
  const std::vector<std::int32_t> offsets(
      state.Rule.Offsets.begin(),
      state.Rule.Offsets.begin() +
          std::clamp<std::int32_t>(state.Rule.OffsetCount, 0,
                                   static_cast<std::int32_t>(MaxRuleOffsets)));
  const auto& named = NamedRules();
  for (std::size_t i = 0; i < named.size(); ++i) {
    // The offsets must match in the same order and the flag must be equal, so {-1, 1} does not
    // match "Not a neighbour" and is shown as custom.
    if (named[i].forbid == offsets && named[i].afterRepeat == state.Rule.AfterRepeat) {
      return static_cast<int>(i);
    }
  }
  return static_cast<int>(named.size());
}

}  // namespace

// Built on the first call and kept; the order here is the combo's order and the index that
// RuleIndexOf, ShowRule and Settings use.
const std::vector<NamedRule>& NamedRules() {
  static const std::vector<NamedRule> rules{
      {"Any vertex", {}, false},
      {"Not the same vertex twice", {0}, false},
      {"Not a neighbour", {1, -1}, false},
      {"Not the next one", {1}, false},
      {"Not the previous one", {-1}, false},
      {"Not a neighbour after a repeat", {1, -1}, true},
  };
  return rules;
}

std::optional<std::vector<std::int32_t>> ParseOffsets(const QString& text) {
  std::vector<std::int32_t> offsets;
  // Splits on commas only, and each part is trimmed, so "1, -1" and "1,-1" read alike; "1 -1",
  // empty text and a trailing comma each give a part that toInt refuses.
  const QStringList parts = text.split(QLatin1Char(','));
  for (const QString& part : parts) {
    bool ok = false;
    const int value = part.trimmed().toInt(&ok);
    // A value outside ±MaxRuleOffset, or a part after MaxRuleOffsets have been read, refuses the
    // whole list; repeated values are kept.
    if (!ok || value < -MaxRuleOffset || value > MaxRuleOffset ||
        offsets.size() == MaxRuleOffsets) {
      return std::nullopt;
    }
    offsets.push_back(value);
  }
  return offsets;
}

ChoiceRuleDialog::ChoiceRuleDialog(const PlaneState& state, QWidget* parent)
    : QDialog(parent),
      rules_(new QComboBox(this)),
      offsets_(new QLineEdit(this)),
      afterRepeat_(
          new QCheckBox(QStringLiteral("Only after the same vertex twice in a row"), this)),
      weights_(new QTableWidget(this)) {
  setWindowTitle(QStringLiteral("Vertex choice"));
  for (const NamedRule& rule : NamedRules()) {
    rules_->addItem(QString::fromUtf8(rule.caption.data(), static_cast<int>(rule.caption.size())));
  }
  rules_->addItem(kCustom);
  offsets_->setPlaceholderText(QStringLiteral("offsets from the last vertex, such as 1, -1"));

  // A negative vertex count gives no rows, and a count above MaxVertices is cut, so the rows
  // always index Weights within range.
  const auto count = static_cast<int>(std::clamp(state.VertexCount, 0, MaxVertices));
  weights_->setColumnCount(1);
  weights_->setRowCount(count);
  weights_->setHorizontalHeaderLabels({QStringLiteral("Weight")});
  weights_->horizontalHeader()->setStretchLastSection(true);
  for (int row = 0; row < count; ++row) {
    weights_->setVerticalHeaderItem(row,
                                    new QTableWidgetItem(QStringLiteral("Vertex %1").arg(row)));
    auto* weight = new QSpinBox(weights_);
    // The lowest weight is 1, so no vertex can be given weight 0; setValue pulls a stored value
    // into this range.
    weight->setRange(1, MaxWeight);
    weight->setValue(state.Weights[static_cast<std::size_t>(row)]);
    weights_->setCellWidget(row, 0, weight);
  }

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Rule:"), rules_);
  form->addRow(QStringLiteral("Forbidden offsets:"), offsets_);
  form->addRow(QString(), afterRepeat_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(new QLabel(count > 0 ? QStringLiteral("Weights of the vertices placed:")
                                         : QStringLiteral("Place vertices to weigh them."),
                               this));
  layout->addWidget(weights_);
  layout->addWidget(buttons);

  // ShowRule is also called directly below, because setCurrentIndex emits no change when the index
  // is already 0, as it is once the items are added.
  connect(rules_, &QComboBox::currentIndexChanged, this, &ChoiceRuleDialog::ShowRule);
  const int index = RuleIndexOf(state);
  rules_->setCurrentIndex(index);
  ShowRule(index);
  // For a custom rule, ShowRule leaves the fields alone, so they are filled from the state's own
  // offsets and flag.
  if (index == static_cast<int>(NamedRules().size())) {
    const std::vector<std::int32_t> offsets(state.Rule.Offsets.begin(),
                                            state.Rule.Offsets.begin() + state.Rule.OffsetCount);
    offsets_->setText(OffsetText(offsets));
    afterRepeat_->setChecked(state.Rule.AfterRepeat);
  }
}

void ChoiceRuleDialog::ShowRule(int index) {
  const auto& named = NamedRules();
  // An index of -1 or the custom entry enables editing; picking a named rule writes its offsets
  // and flag into the disabled fields, and those stay as the starting text if the user then picks
  // custom.
  const bool custom = index < 0 || index >= static_cast<int>(named.size());
  offsets_->setEnabled(custom);
  afterRepeat_->setEnabled(custom);
  if (!custom) {
    offsets_->setText(OffsetText(named[static_cast<std::size_t>(index)].forbid));
    afterRepeat_->setChecked(named[static_cast<std::size_t>(index)].afterRepeat);
  }
}

std::optional<ChoiceSettings> ChoiceRuleDialog::Settings(QString& error) const {
  ChoiceSettings settings;
  const auto& named = NamedRules();
  const int index = rules_->currentIndex();
  if (index >= 0 && index < static_cast<int>(named.size())) {
    settings.forbid = named[static_cast<std::size_t>(index)].forbid;
    settings.afterRepeat = named[static_cast<std::size_t>(index)].afterRepeat;
  } else {
    // Only the custom entry reads the text; a named rule's text is never parsed.
    const auto offsets = ParseOffsets(offsets_->text());
    if (!offsets) {
      error = QStringLiteral(
                  "The offsets must be whole numbers from %1, separated by commas, "
                  "such as 1, -1.")
                  .arg(QString::fromStdString(session::RuleOffsetControl.RangeText()));
      return std::nullopt;
    }
    settings.forbid = *offsets;
    settings.afterRepeat = afterRepeat_->isChecked();
  }
  bool weighted = false;
  for (int row = 0; row < weights_->rowCount(); ++row) {
    // Every row holds the QSpinBox placed by the constructor, so the cast is what the table was
    // given.
    const auto* weight = static_cast<const QSpinBox*>(weights_->cellWidget(row, 0));
    settings.weights.push_back(weight->value());
    weighted = weighted || weight->value() != 1;
  }
  // When every weight is 1 the list is emptied, which means "all weigh 1": weights 1, 1, 1 give
  // {}, while 1, 2, 1 give {1, 2, 1}.
  if (!weighted) {
    settings.weights.clear();
  }
  return settings;
}

}  // namespace chaosplane
