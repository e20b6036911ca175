// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/plane_state.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTableWidget;

namespace chaosplane {

// What the choice dialog sets: the rule's offsets (none: any vertex), its
// after-repeat flag and one weight per vertex index (none: all weigh 1).
struct ChoiceSettings {
  std::vector<std::int32_t> forbid;
  bool afterRepeat = false;
  std::vector<std::int32_t> weights;
  friend bool operator==(const ChoiceSettings&, const ChoiceSettings&) = default;
};

// The rules people usually mean, by name.
struct NamedRule {
  std::string_view caption;
  std::vector<std::int32_t> forbid;
  bool afterRepeat;
};
const std::vector<NamedRule>& NamedRules();

// Reads "1, -1" as offsets in RuleOffsetControl's range; nothing for a list that is
// empty or holds anything else.
std::optional<std::vector<std::int32_t>> ParseOffsets(const QString& text);

// Chooses the vertex-choice rule and the weights of the vertices placed: a
// named rule or custom offsets with the after-repeat flag, and a table with
// one weight (in WeightControl's range) per vertex.
class ChoiceRuleDialog final : public QDialog {
 public:
  ChoiceRuleDialog(const PlaneState& state, QWidget* parent);

  // The settings chosen, or nothing with error saying what is wrong.
  std::optional<ChoiceSettings> Settings(QString& error) const;

  QComboBox& Rules() const { return *rules_; }
  QLineEdit& Offsets() const { return *offsets_; }
  QCheckBox& AfterRepeat() const { return *afterRepeat_; }
  QTableWidget& Weights() const { return *weights_; }

 private:
  void ShowRule(int index);

  QComboBox* rules_;
  QLineEdit* offsets_;
  QCheckBox* afterRepeat_;
  QTableWidget* weights_;
};

}  // namespace chaosplane
