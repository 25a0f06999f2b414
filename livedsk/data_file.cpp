// The data-file output: the subdirectory prompt (Enter on an empty field
// writes into the current directory), the file-name prompt ("._PR" added),
// the subdirectory made, the overwrite question, and SendSettings on the
// data-file target.
#include "livedsk/data_file.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/send_settings.h"
#include "console/dialogs.h"
#include "console/screen.h"
#include "console/terminal.h"

namespace qb {

namespace {

// The subdirectory prompt: true when a subdirectory (maybe empty) was accepted.
bool AskDirectory(Program& p) {
  ShowHelpLine(p, MessageText(p.rules, MsgDirectoryPrompt));
  return EditLine(p, 48, 21, EditMode::Directory) == EditResult::Accepted;
}

// The file-name prompt, with the subdirectory shown before it: true when a name was accepted.
bool AskName(Program& p) {
  ShowHelpLine(p, MessageText(p.rules, MsgNamePrompt));
  MoveCursor(p.con(), 27, 21);
  const char* dir = p.dialogs.DataFileDir;
  WriteText(p.con(), dir[0] != 0 ? dir : "        ] ");
  return EditLine(p, 38, 21, EditMode::Name) == EditResult::Accepted;
}

// DataFilePath: the subdirectory, '\' and the name, or the name alone.
void BuildDataFilePath(Program& p) {
  const char* dir = p.dialogs.DataFileDir;
  std::string path = dir[0] != 0 ? std::string(dir) + "\\" : std::string();
  path += p.dialogs.DataFileName;
  char* field = p.output.DataFilePath;
  std::memset(field, 0, sizeof p.output.DataFilePath);
  std::memcpy(field, path.data(), std::min(path.size(), sizeof p.output.DataFilePath - 1));
}

}  // namespace

// 1 when something other than a directory exists under the name.
uint8_t FileExists(Program& p, const char* name) {
  return p.platform.files.Exists(name) ? 1 : 0;
}

// The two prompts, the subdirectory, the overwrite question and the send.
SendOutcome WriteDataFile(Program& p) {
  for (;;) {
    if (!AskDirectory(p)) {
      ShowHelpLine(p, nullptr);
      return SendOutcome::Cancelled;
    }
    if (!AskName(p)) continue;
    const char* dir = p.dialogs.DataFileDir;
    // An existing directory is used as it is; a name taken otherwise is caught below.
    if (dir[0] != 0) p.platform.files.MakeDirectory(dir);
    BuildDataFilePath(p);
    if (dir[0] != 0 && FileExists(p, dir)) {
      ShowMessageAndWait(p, MsgPathRefused);
      ShowHelpLine(p, nullptr);
      return SendOutcome::Cancelled;
    }
    if (FileExists(p, p.output.DataFilePath) && AskYesNo(p, MsgOverwriteQuestion) != Answer::Yes)
      continue;
    return SendSettings(p);
  }
}

}  // namespace qb
