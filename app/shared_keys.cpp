// The keys of the settings screen that both programs share: the grid keys,
// Enter for the PickList, F1 send, F3 reset, F4 for the interface cycle, F2
// quit, F10 back and "?" for the key overlay, each with what the legend,
// --help and the overlay show for it.
#include "app/shared_keys.h"

#include "app/reset_command.h"
#include "app/send_command.h"
#include "console/dialogs.h"
#include "console/grid_geometry.h"
#include "console/grid_nav.h"
#include "console/key_overlay.h"
#include "console/picklist.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "model/catalogue.h"
#include "output/interface_cycle.h"

namespace qb {

namespace {

// A grid move, then the help text of the item now under the cursor.
template <int8_t ColumnStep, int8_t RowStep>
void MoveAndShowHelp(Program& p) {
  MoveGridCursor(p, ColumnStep, RowStep);
  RedrawScreen(p, REDRAW_HELP_TEXT);
}

// F2 as a key action.
void QuitKey(Program& p) {
  QuitPrompt(p);
}

// F10 as a key action.
void BackKey(Program& p) {
  BackOperation(p);
}

// The page keys act and show while the grid has a second page.
bool HasPages(Program& p) {
  return HasSecondPage(p.screen.LastItemIndex);
}

constexpr KeyBinding kSharedKeys[] = {
    {key::Up,
     MoveAndShowHelp<0, -1>,
     {.help = {"arrows", "move over the settings"}, .overlay = {"↑↓←→", "在设置之间移动"}}},
    {key::Down, MoveAndShowHelp<0, 1>},
    {key::Left, MoveAndShowHelp<-2, 0>},
    {key::Right, MoveAndShowHelp<2, 0>},
    {key::PgUp,
     SwitchPage,
     {.label = "后",
      .place = {24, 41, 43, 44, true},
      .available = HasPages,
      .help = {"PgUp, PgDn", "the other page"},
      .overlay = {"PgUp PgDn", "翻到另一页"}}},
    {key::PgDn, SwitchPage, {.label = "前", .place = {24, 58, 60, 63}, .available = HasPages}},
    {key::Enter,
     RunPickList,
     {.label = "选择条目",
      .place = {24, 14, 18, 19},
      .help = {"Enter", "open the value list"},
      .overlay = {nullptr, "打开数值列表（回车选定，ESC 关闭）"}}},
    {key::F1,
     SendCommand,
     {.label = "执行",
      .place = {23, 1, 4, 5},
      .help = {"F1", "send the settings to the printer"},
      .overlay = {nullptr, "执行：把设置发送到打印机"}}},
    {key::F2,
     QuitKey,
     {.label = "退出",
      .place = {23, 16, 18, 19},
      .help = {"F2", "quit"},
      .overlay = {nullptr, "退出"}}},
    {key::F3,
     ResetCommand,
     {.label = "缺省",
      .place = {23, 28, 30, 31},
      .help = {"F3", "every setting to its default"},
      .overlay = {nullptr, "缺省：每个设置恢复为缺省值"}}},
    {key::F4,
     ChangeInterface,
     {.label = "改变接口",
      .place = {23, 41, 43, 44},
      .help = {"F4", "the next interface"},
      .overlay = {nullptr, "改变接口：下一个接口"}}},
    {key::F10,
     BackKey,
     {.label = "前",
      .place = {24, 1, 4, 5},
      .help = {"F10", "back to the previous list"},
      .overlay = {nullptr, "返回上一个列表"}}},
    {key::Question,
     ShowKeyOverlay,
     {.help = {"?", "show these keys and what they do"}, .overlay = {nullptr, "显示本说明"}}},
};

}  // namespace

// The shared key table, looked up after the mode's and the program's.
KeyTable SharedKeys() {
  return kSharedKeys;
}

// F2: asks message 5; yes sets the leave and quit flags.
void QuitPrompt(Program& p) {
  if (AskYesNo(p, MsgQuitQuestion) == Answer::Yes) p.main.leave = p.main.quit = true;
}

// F10: asks message 10 when settings changed; true when the screen was left.
bool BackOperation(Program& p) {
  if (p.main.SettingsChanged == 1 && AskYesNo(p, MsgBackQuestion) != Answer::Yes) return false;
  p.main.NavLevel = p.rules.hooks.backLevel(p);
  ReleaseModelFile(p.model);
  p.main.leave = true;
  return true;
}

// F4: the next interface of the cycle, shown in the header.
void ChangeInterface(Program& p) {
  InterfaceCycle cycle{p.term.PrinterPortCount, p.term.SerialPortCount,
                       p.rules.files.offersDataFile};
  NextInterface(p.output, p.platform.ports, cycle);
  RedrawScreen(p, REDRAW_HEADER);
}

}  // namespace qb
