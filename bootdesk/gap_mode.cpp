// Gap mode: F5 prints the adjustment pattern of the setting under the cursor;
// once one was printed, F2 and F10 are silent and leave the legend; F1's send
// goes back to the mode list instead of ending; F3 is silent.
#include "bootdesk/gap_mode.h"

#include "app/send_command.h"
#include "app/send_settings.h"
#include "app/shared_keys.h"
#include "bootdesk/adjustment_pattern.h"
#include "console/messages.h"
#include "console/picklist.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "model/name_field.h"
#include "model/program_kind.h"

namespace qb {

namespace {

// The gap send's last step: back to the mode list, message 9 kept for the exit.
void BackAfterSend(Program& p) {
  p.main.SettingsChanged = 0;
  BackOperation(p);
  p.main.ExitMessage = MsgSettingsChanged;
}

const SendVariant kGapSend = {MsgSendQuestion, SendSettings, kPrinterReceived, BackAfterSend};

// F1: the send, then back to the mode list.
void GapSend(Program& p) {
  RunSendCommand(p, kGapSend);
}

// Enter: the help line again first once a pattern was printed, then the PickList.
void GapPick(Program& p) {
  if (p.main.PatternPrinted) RedrawScreen(p, REDRAW_HELP_TEXT);
  RunPickList(p);
}

// F2: silent once a pattern was printed, else the quit prompt.
void GapQuit(Program& p) {
  if (!p.main.PatternPrinted) QuitPrompt(p);
}

// F10: silent once a pattern was printed, else the back operation.
void GapBack(Program& p) {
  if (!p.main.PatternPrinted) BackOperation(p);
}

// F5: the pattern; once printed, the legend without F2 and F10.
void GapPattern(Program& p) {
  if (PrintAdjustmentPattern(p) != SendOutcome::Sent) return;
  p.main.PatternPrinted = 1;
  RedrawScreen(p, REDRAW_LEGEND);
}

// F2 and F10 act, and show, until a pattern was printed.
bool NoPatternPrinted(Program& p) {
  return p.main.PatternPrinted == 0;
}

// Keys without a text of their own show what the shared key of theirs shows.
constexpr KeyBinding kGapKeys[] = {
    {key::Enter, GapPick},
    {key::F1, GapSend, {.overlay = {nullptr, "执行：发送设置，然后回到模式列表"}}},
    {key::F2, GapQuit, {.available = NoPatternPrinted}},
    {key::F3, nullptr},
    {key::F5,
     GapPattern,
     {.label = "对打印纸",
      .place = {23, 60, 62, 63},
      .help = {"F5",
               "print the adjustment pattern of a setting (gap-setting models;\n"
               "F1 then sends and goes back to the mode list)"},
      .overlay = {nullptr, "对打印纸：打印当前设置的调整图样"}}},
    {key::F10, GapBack, {.available = NoPatternPrinted}},
};

// One ASCII letter in lower case.
char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

const ScreenMode kGapMode = {kGapKeys};

// True for the mode name "Gap setting" in any ASCII letter case (see kGapSettingModeName).
bool IsGapSettingMode(std::string_view modeName) {
  if (modeName.size() != kGapSettingModeName.size()) return false;
  for (size_t i = 0; i < kGapSettingModeName.size(); ++i)
    if (LowerAscii(modeName[i]) != LowerAscii(kGapSettingModeName[i])) return false;
  return true;
}

// Sets GapMode and PatternPrinted for the model just loaded and returns its mode.
const ScreenMode& EnterBootdeskMode(Program& p) {
  p.main.PatternPrinted = 0;
  p.main.GapMode = IsGapSettingMode(NameOf(p.model.CurrentModeName)) ? 1 : 0;
  return p.main.GapMode ? kGapMode : kCommandMode;
}

}  // namespace qb
