// The wall-clock harness of the side-by-side benchmark: starts a program on a
// pseudo-terminal of a given size, waits for the bytes of its first screen
// (a count learned beforehand), sends each key of a script after the bytes of
// the step before have arrived, and then either ends the program at once
// (SIGKILL to its process group) or waits for it to end by itself. Run under
// hyperfine, its own cost is measured by running `true` the same way.
//
//   ptyrun [-s COLSxROWS] [-C DIR] [-e NAME=VALUE]... [-k HEX,HEX...]
//          [-n COUNT,COUNT...] [-r QUIET_MS] [-x] [-t SECONDS] -- PROGRAM ARGS...
//
// -k: the keys after the start, each as hex bytes; -n: the bytes in all to
// wait for after the start and after each key; -r: learn those counts instead
// (wait for QUIET_MS of silence after each step) and print them comma-separated;
// -x: after the last key, wait for the program to end (status 2 unless it
// ends with status 0); -e: the program's whole
// environment; -t: give up (status 2) when a run takes longer.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// What the command line asks for.
struct Options {
  unsigned short cols = 80, rows = 25;
  const char* dir = nullptr;
  std::vector<std::string> env;
  std::vector<std::string> keys;
  std::vector<long> counts;
  int recordQuietMs = -1;
  bool toExit = false;
  double timeoutS = 20;
  char** argv = nullptr;
};

// Milliseconds on the monotonic clock.
double NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// The program's process group once started, ended with the harness on a failure.
pid_t runningChild = 0;

// Ends the harness (and the program) with a message on standard error.
[[noreturn]] void Fail(const std::string& why) {
  if (runningChild > 0) kill(-runningChild, SIGKILL);
  std::fprintf(stderr, "ptyrun: %s\n", why.c_str());
  std::exit(2);
}

// The pieces of a comma-separated list.
std::vector<std::string> SplitCommas(const char* text) {
  std::vector<std::string> out;
  std::string piece;
  for (const char* p = text;; ++p) {
    if (*p == ',' || *p == '\0') {
      out.push_back(piece);
      piece.clear();
      if (*p == '\0') break;
    } else {
      piece += *p;
    }
  }
  return out;
}

// The bytes a hex string stands for.
std::string FromHex(const std::string& hex) {
  if (hex.size() % 2) Fail("odd hex key: " + hex);
  std::string out;
  for (size_t i = 0; i < hex.size(); i += 2) out += char(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

// The options, or a message and status 2.
Options Parse(int argc, char** argv) {
  Options o;
  int i = 1;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    std::string flag = argv[i];
    if (flag == "-x") {
      o.toExit = true;
      continue;
    }
    if (i + 1 >= argc) Fail("missing value after " + flag);
    const char* value = argv[++i];
    if (flag == "-s") {
      if (std::sscanf(value, "%hux%hu", &o.cols, &o.rows) != 2) Fail("bad size");
    } else if (flag == "-C") {
      o.dir = value;
    } else if (flag == "-e") {
      o.env.push_back(value);
    } else if (flag == "-k") {
      for (const std::string& k : SplitCommas(value)) o.keys.push_back(FromHex(k));
    } else if (flag == "-n") {
      for (const std::string& n : SplitCommas(value)) o.counts.push_back(std::stol(n));
    } else if (flag == "-r") {
      o.recordQuietMs = std::atoi(value);
    } else if (flag == "-t") {
      o.timeoutS = std::atof(value);
    } else {
      Fail("unknown option " + flag);
    }
  }
  if (i + 1 >= argc) Fail("no program after --");
  o.argv = argv + i + 1;
  if (o.recordQuietMs < 0 && o.counts.size() != o.keys.size() + 1)
    Fail("-n needs one count for the start and one per key");
  return o;
}

// Starts the program on a new pty as the leader of its own session; the master.
int Start(const Options& o, pid_t& pid) {
  int master = -1;
  winsize size{o.rows, o.cols, 0, 0};
  pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) Fail(std::string("forkpty: ") + std::strerror(errno));
  if (pid == 0) {
    if (o.dir && chdir(o.dir) != 0) _exit(127);
    std::vector<char*> env;
    for (const std::string& e : o.env) env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);
    if (o.env.empty())
      execvp(o.argv[0], o.argv);
    else
      execvpe(o.argv[0], o.argv, env.data());
    _exit(127);
  }
  runningChild = pid;
  return master;
}

// The run's state: the master, the bytes read so far and the deadline.
struct Reader {
  int master;
  double deadline;
  long total = 0;
  bool closed = false;

  // Reads what is there within waitMs; false on timeout with nothing read.
  bool ReadSome(double waitMs) {
    pollfd p{master, POLLIN, 0};
    int left = int(std::max(0.0, std::min(waitMs, deadline - NowMs())));
    if (poll(&p, 1, left) <= 0) return false;
    char buf[65536];
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) {
      closed = true;  // EIO: every copy of the slave side is closed
      return false;
    }
    total += n;
    return true;
  }

  // Waits until `count` bytes in all have arrived.
  void WaitFor(long count) {
    while (total < count && !closed) {
      if (NowMs() >= deadline) Fail("timed out waiting for output");
      ReadSome(deadline - NowMs());
    }
    if (total < count) Fail("the program ended before its output arrived");
  }

  // Waits for QUIET_MS without a byte (the first byte may take up to the deadline).
  void WaitQuiet(int quietMs, bool first) {
    if (first) ReadSome(deadline - NowMs());
    while (!closed && ReadSome(quietMs)) {
    }
  }

  // Reads until the slave side is closed by the program's end.
  void WaitClosed() {
    while (!closed) {
      if (NowMs() >= deadline) Fail("timed out waiting for the program to end");
      ReadSome(deadline - NowMs());
    }
  }
};

// Writes one key to the program.
void SendKey(int master, const std::string& key) {
  if (write(master, key.data(), key.size()) != ssize_t(key.size())) Fail("write to the pty failed");
}

}  // namespace

// Runs the script once; prints the learned counts in record mode.
int main(int argc, char** argv) {
  Options o = Parse(argc, argv);
  pid_t pid = 0;
  Reader r{Start(o, pid), NowMs() + o.timeoutS * 1e3};
  std::vector<long> seen;
  for (size_t step = 0; step <= o.keys.size(); ++step) {
    if (r.closed) Fail("the program ended before key " + std::to_string(step));
    if (step > 0) SendKey(r.master, o.keys[step - 1]);
    if (o.recordQuietMs >= 0)
      r.WaitQuiet(o.recordQuietMs, step == 0);
    else
      r.WaitFor(o.counts[step]);
    seen.push_back(r.total);
  }
  if (o.toExit)
    r.WaitClosed();
  else
    kill(-pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  runningChild = 0;
  close(r.master);
  if (o.toExit && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
    Fail("the program did not end normally (status " + std::to_string(status) + ")");
  if (o.recordQuietMs >= 0) {
    for (size_t i = 0; i < seen.size(); ++i) std::printf(i ? ",%ld" : "%ld", seen[i]);
    std::printf("\n");
  }
  return 0;
}
