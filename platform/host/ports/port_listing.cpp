// Probing the ports for the listing and laying it out.
#include "platform/host/ports/port_listing.h"

#include <algorithm>

#include "platform/host/ports/port_targets.h"
#include "platform/host/ports/printable_text.h"

namespace qb {

namespace {

constexpr char kDiscovered[] = "discovered";

// "HOST:PORT", with an IPv6 address in brackets.
std::string HostPort(const PortTarget& t) {
  bool v6 = t.host.find(':') != std::string::npos;
  return (v6 ? "[" + t.host + "]" : t.host) + ":" + std::to_string(t.port);
}

// A serial port's settings as a table writes them: "9600 8N1 none".
std::string SerialOptions(const SerialSettings& s) {
  static const char* const kFlow[] = {"none", "rtscts", "xonxoff"};
  return std::to_string(s.speed) + " " + std::to_string(s.dataBits) + s.parity +
         std::to_string(s.stopBits) + " " + kFlow[static_cast<int>(s.flow)];
}

// The state of a parallel-port target now.
std::string PrinterState(const PortTarget& t, const PortLimits& limits) {
  if (t.kind == PortTargetKind::File) {
    std::string problem = CaptureFileProblem(t.path);
    return problem.empty() ? "ready" : problem;
  }
  PortCounters counters;
  uint8_t status = 0;
  std::string why;
  auto open = OpenPrinterTarget(t, limits, counters, &status, &why);
  return open ? "ready" : why;
}

// The state of a serial line now, its settings untouched.
std::string SerialState(const PortTarget& t, const PortLimits& limits) {
  PortCounters counters;
  std::string why;
  auto open = OpenSerialTarget(t, limits, counters, &why);
  if (!open) return why;
  return TargetOutputStatus(*open) ? "ready" : "busy";
}

// Where an entry came from: the table's file and line, or discovery.
std::string SourceOf(const PortTable& table, const PortTarget& t) {
  if (t.line == 0 || table.source == kDiscovered) return kDiscovered;
  return Printable(table.source, 200) + ":" + std::to_string(t.line);
}

// The number of UTF-8 characters of a text.
size_t Chars(const std::string& text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// Text padded with blanks to width characters.
std::string Padded(const std::string& text, size_t width) {
  size_t chars = Chars(text);
  return text + std::string(width > chars ? width - chars : 0, ' ');
}

// What a listing without ports adds: where a table is read, and its manual.
std::string WhereTheTableGoes(const PortTable& table) {
  if (table.source != kDiscovered)
    return "See quillarbridge-ports(5) for the lines of a port table.\n";
  std::string user = UserPortTablePath();
  return "No port table and no printer or serial device found. Name the ports in " +
         (user.empty() ? std::string() : Printable(user, 200) + " or ") + kSystemPortTable +
         "; see quillarbridge-ports(5).\n";
}

}  // namespace

std::string DescribeTarget(const PortTarget& t, bool serial) {
  std::string text;
  switch (t.kind) {
    case PortTargetKind::Device:
      text = serial ? t.path + " " + SerialOptions(t.serial) : t.path;
      break;
    case PortTargetKind::Socket:
      text = "socket://" + HostPort(t);
      break;
    case PortTargetKind::File:
      text = "file:" + t.path;
      break;
    case PortTargetKind::Cups:
      text = t.host.empty() ? "cups:" + t.queue : "cups://" + HostPort(t) + "/" + t.queue;
      break;
  }
  return Printable(text);
}

std::vector<PortLine> ProbePorts(const PortTable& table, const PortLimits& limits) {
  std::vector<PortLine> lines;
  for (const auto& [n, t] : table.lpt)
    lines.push_back({"LPT" + std::to_string(n), DescribeTarget(t, false), PrinterState(t, limits),
                     SourceOf(table, t)});
  for (const auto& [n, t] : table.com)
    lines.push_back({"COM" + std::to_string(n), DescribeTarget(t, true), SerialState(t, limits),
                     SourceOf(table, t)});
  for (PortLine& line : lines) line.state = Printable(line.state, 200);
  return lines;
}

std::string ListPorts(const PortTable& table, const PortLimits& limits) {
  std::string out = table.source == kDiscovered
                        ? "Ports discovered on this machine (no port table):\n"
                        : "Ports of " + Printable(table.source, 200) + ":\n";
  std::vector<PortLine> lines = ProbePorts(table, limits);
  if (lines.empty()) out += "  none\n" + WhereTheTableGoes(table);
  size_t targetWidth = 0, stateWidth = 0;
  for (const PortLine& l : lines) {
    targetWidth = std::max(targetWidth, Chars(l.target));
    stateWidth = std::max(stateWidth, Chars(l.state));
  }
  for (const PortLine& l : lines)
    out += l.name + "  " + Padded(l.target, targetWidth) + "  " + Padded(l.state, stateWidth) +
           "  " + l.source + "\n";
  return out;
}

}  // namespace qb
