/*
 * Sets the retention controls to their starting state and later reads them back as rules. One
 * table ties each count box to the control that turns it on, its spin control, its label and the
 * rule field it fills, so both functions walk the same rows. Reading stops at the first bad count
 * and hands back its label and text.
 */
#include "shell/retention_options.h"

#include <windows.h>
#include <commctrl.h>

#include "base/retention_settings.h"
#include "shell/main_window.h"
#include "shell/resource.h"

namespace bv {

namespace {

struct CountBox {
    int onId;     // the radio button or check box that turns the rule on
    int boxId;
    int spinId;
    int labelId;  // the words that name the box's value (the check box's, or the radio's)
    int start;
    int RetentionRules::*count;
};

constexpr CountBox kBoxes[] = {
    {IDC_rbKeepSome, IDC_seKeepLast, IDC_seKeepLastSpin, IDC_rbKeepSome, 10, &RetentionRules::last},
    {IDC_cbKeepDaily, IDC_seKeepDaily, IDC_seKeepDailySpin, IDC_cbKeepDaily, 7, &RetentionRules::daily},
    {IDC_cbKeepWeekly, IDC_seKeepWeekly, IDC_seKeepWeeklySpin, IDC_cbKeepWeekly, 4, &RetentionRules::weekly},
    {IDC_cbKeepMonthly, IDC_seKeepMonthly, IDC_seKeepMonthlySpin, IDC_cbKeepMonthly, 12, &RetentionRules::monthly},
};

}  // namespace

void RegisterRetentionOptions(MainWindow& form) {
    form.SetChecked(IDC_rbKeepAll, true);
    form.SetChecked(IDC_rbKeepSome, false);
    for (const CountBox& box : kBoxes) {
        SendMessageW(form.Item(box.spinId), UDM_SETRANGE32, 1, kMostKept);
        SendMessageW(form.Item(box.spinId), UDM_SETPOS32, 0, box.start);
    }
}

std::optional<RetentionControlError> RetentionRulesFromWindow(const MainWindow& form, RetentionRules& rules) {
    // The caller's rules are reset first and get the values read at the very end, so on an error
    // they hold the defaults and not a half-read mix.
    rules = RetentionRules{};
    if (!form.Checked(IDC_rbKeepSome)) return std::nullopt;
    RetentionRules read;
    read.keepAll = false;
    for (const CountBox& box : kBoxes) {
        if (!form.Checked(box.onId)) continue;
        const std::string text = form.Text(box.boxId);
        std::optional<int> count = ParseRetentionCount(text);
        if (!count) {
            std::string label = form.Text(box.labelId);
            // This rule's words stand on both sides of its box, so the label is put together with
            // N in the box's place.
            if (box.boxId == IDC_seKeepLast) label += " N " + form.Text(IDC_lKeepLast);
            return RetentionControlError{label, text};
        }
        read.*box.count = *count;
    }
    rules = read;
    return std::nullopt;
}

}  // namespace bv
