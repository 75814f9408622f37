// The console device over the process's standard input and output.
//
// On a terminal: raw key mode (no echo, no line editing, no signals from
// keys) while the program runs, the normal line mode only for whole-line
// reads, and the original mode back on every way out. One input buffer
// serves key reads and line reads alike, so no typed-ahead byte is lost. One
// output buffer, flushed before every read and at exit. Text is converted
// from CP850 to the locale's character set and the cursor is tracked from
// what is written; the terminal is asked for the cursor position only when
// the tracked one is unknown (at start and after a resize), and never again
// once it failed to answer.
//
// A lone Esc is the Esc key once input stays silent for 40 ms on a terminal
// (500 ms on a pipe, where Esc followed by a byte that starts no sequence,
// or by the end of input, is the Esc key at once); a sequence that stops
// half-way for 500 ms is dropped.
//
// On pipes and files: no terminal modes, no queries and no control
// sequences in the output (a clear screen only starts a fresh line), and the
// output is a transcript of the screen, each line written once as it
// finally stood (platform/transcript.h); keys are the input bytes, decoded
// the same way; 80 columns and rows without end.
//
// The end signals (SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGPIPE) end the run
// at the next key or line read, through end_of_input. They interrupt a
// write that the output's reader keeps waiting, and from then on output
// waits for its reader only a bounded time, so that a run whose output is
// blocked still ends.
#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "platform/charset.h"
#include "platform/cursor_report.h"
#include "platform/cursor_tracker.h"
#include "platform/escapes.h"
#include "platform/key_decoder.h"
#include "platform/transcript.h"

namespace platform {
namespace {

constexpr int kIn = 0;
constexpr int kOut = 1;
constexpr std::size_t kFlushAt = 1 << 16;
constexpr int kLoneEscapeMsTty = 40;
constexpr int kLoneEscapeMsPipe = 500;
constexpr int kSequenceMs = 500;
constexpr int kQueryMs = 100;
// Once an end signal has come, how long output waits for its reader to
// take more before it is given up.
constexpr int kEndingWriteMs = 1000;

long long now_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

volatile std::sig_atomic_t end_signal = 0;  // an end signal not yet acted on
volatile std::sig_atomic_t ending = 0;      // an end signal has come
volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t continued = 0;

extern "C" void on_end_signal(int sig) {
  end_signal = sig;
  ending = 1;
}
extern "C" void on_resize(int) { resized = 1; }
extern "C" void on_continue(int) { continued = 1; }

// restart: whether a system call the signal interrupts goes on. The end
// signals do not restart, so that a blocked write returns; the reads here
// take EINTR as a wake-up, and file I/O on regular files is never
// interrupted.
void install(int sig, void (*handler)(int), bool restart) {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = restart ? SA_RESTART : 0;
  sigaction(sig, &sa, nullptr);
}

// True when fd takes more output within ms milliseconds.
bool writable_within(int fd, int ms) {
  const long long deadline = now_ms() + ms;
  for (;;) {
    pollfd p{fd, POLLOUT, 0};
    const long long left = deadline - now_ms();
    const int r = poll(&p, 1, static_cast<int>(std::max(left, 0LL)));
    if (r > 0) return (p.revents & POLLOUT) != 0;
    if (r == 0 || errno != EINTR || left <= 0) return false;
  }
}

// The terminal's mode while the object lives; the saved mode comes back when
// it is destroyed.
class TerminalMode {
 public:
  explicit TerminalMode(int fd) : fd_(fd) { saved_ok_ = tcgetattr(fd_, &saved_) == 0; }
  ~TerminalMode() {
    if (saved_ok_) tcsetattr(fd_, TCSANOW, &saved_);
  }
  TerminalMode(const TerminalMode&) = delete;
  TerminalMode& operator=(const TerminalMode&) = delete;

  const termios& saved() const { return saved_; }

  // Keys one at a time, no echo, no signals, no flow control, CR as sent.
  void raw() {
    if (!saved_ok_) return;
    termios t = saved_;
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
    t.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP | BRKINT | PARMRK);
    t.c_oflag |= OPOST | ONLCR;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    tcsetattr(fd_, TCSANOW, &t);
  }
  // Whole lines with echo and the terminal's own line editing; still no
  // signals from keys.
  void line() {
    if (!saved_ok_) return;
    termios t = saved_;
    t.c_lflag |= ICANON | ECHO | ECHOE;
    t.c_lflag &= ~static_cast<tcflag_t>(ISIG);
    t.c_iflag |= ICRNL;
    t.c_iflag &= ~static_cast<tcflag_t>(INLCR | IGNCR);
    t.c_oflag |= OPOST | ONLCR;
    tcsetattr(fd_, TCSANOW, &t);
  }

 private:
  int fd_;
  termios saved_{};
  bool saved_ok_ = false;
};

enum class Fill { kData, kTimeout, kInterrupted, kEnd };

class Terminal : public ConsoleDevice {
 public:
  Terminal();

  int read_key_byte() override;
  bool read_line(std::string& line) override;
  void write(std::string_view cp850) override;
  void clear_screen() override;
  void move_cursor(int column, int row) override;
  void cursor_position(int& column, int& row) override;
  void screen_size(int& columns, int& rows) override;
  void discard_pending_input() override;
  void flush() override;

  void shutdown();

 private:
  void enter_raw();
  void handle_signals();
  void check_resize();
  void update_size();
  Fill fill(int timeout_ms);
  void query_cursor();
  bool take_buffered_line(std::string& raw);
  std::string line_from_keys(std::string_view raw);
  std::string take_decoded_text();
  bool read_piped_line(const std::string& start, std::string& line);
  bool read_terminal_line(std::string start, std::string& line);
  bool read_in_line_mode(std::string& typed);

  bool in_tty_;
  bool out_tty_;
  Charset charset_;
  OutputEncoder encoder_;
  Transcript transcript_;  // the output, when it is not a terminal
  unsigned char erase_ = 0x7F;
  std::unique_ptr<TerminalMode> mode_;
  KeyDecoder decoder_;
  CursorTracker tracker_;
  std::string in_;
  std::size_t in_pos_ = 0;
  std::string keys_;
  std::size_t keys_pos_ = 0;
  std::string out_;
  bool at_end_ = false;
  bool output_broken_ = false;
  bool closed_ = false;
  bool raw_ = false;  // the terminal is in raw mode now
  bool position_known_;
  bool queries_work_ = true;
};

Terminal::Terminal()
    : in_tty_(isatty(kIn) == 1),
      out_tty_(isatty(kOut) == 1),
      charset_(detect_charset()),
      encoder_(charset_),
      transcript_(encoder_),
      decoder_(charset_),
      position_known_(!(in_tty_ && out_tty_)) {
  if (in_tty_) {
    termios t;
    if (tcgetattr(kIn, &t) == 0 && t.c_cc[VERASE] != 0 && t.c_cc[VERASE] != _POSIX_VDISABLE) {
      erase_ = t.c_cc[VERASE];
    }
  }
  decoder_ = KeyDecoder(charset_, erase_);
  out_.reserve(kFlushAt + 4096);
  for (int sig : {SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGPIPE}) install(sig, on_end_signal, false);
  if (out_tty_) install(SIGWINCH, on_resize, true);
  if (in_tty_) install(SIGCONT, on_continue, true);
  update_size();
  enter_raw();
}

void Terminal::enter_raw() {
  closed_ = false;
  if (!in_tty_ || raw_) return;
  if (!mode_) mode_ = std::make_unique<TerminalMode>(kIn);
  mode_->raw();
  raw_ = true;
}

void Terminal::shutdown() {
  if (!out_tty_) transcript_.end_line(out_, tracker_);
  flush();
  mode_.reset();
  raw_ = false;
  closed_ = true;
}

void Terminal::update_size() {
  int columns = 80;
  int rows = 0;
  winsize ws;
  if (out_tty_ && ioctl(kOut, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) {
    columns = ws.ws_col;
    rows = ws.ws_row > 0 ? ws.ws_row : 24;
  } else if (out_tty_) {
    rows = 24;
  }
  tracker_.resize(columns, rows);
}

// After a resize the width is new and the cursor may have moved with the
// screen's contents: the position is asked for again when next needed.
void Terminal::check_resize() {
  if (!resized) return;
  resized = 0;
  update_size();
  position_known_ = !(in_tty_ && out_tty_) || !queries_work_;
}

void Terminal::handle_signals() {
  check_resize();
  if (continued) {
    // Stopped from outside and continued: the shell may have reset the
    // terminal's mode meanwhile.
    continued = 0;
    if (raw_) {
      raw_ = false;
      enter_raw();
    }
  }
  if (end_signal) {
    int sig = end_signal;
    end_signal = 0;
    end_of_input(128 + sig);
  }
}

Fill Terminal::fill(int timeout_ms) {
  pollfd p{kIn, POLLIN, 0};
  int r = poll(&p, 1, timeout_ms);
  if (r < 0) return errno == EINTR ? Fill::kInterrupted : Fill::kEnd;
  if (r == 0) return Fill::kTimeout;
  char buf[4096];
  ssize_t n = ::read(kIn, buf, sizeof buf);
  if (n > 0) {
    if (in_pos_ == in_.size()) {
      in_.clear();
      in_pos_ = 0;
    }
    in_.append(buf, static_cast<std::size_t>(n));
    return Fill::kData;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return Fill::kInterrupted;
  return Fill::kEnd;  // end of file, hang-up (EIO) or another failure
}

int Terminal::read_key_byte() {
  flush();
  enter_raw();
  while (keys_pos_ >= keys_.size()) {
    keys_.clear();
    keys_pos_ = 0;
    handle_signals();
    if (in_pos_ < in_.size()) {
      decoder_.feed(static_cast<unsigned char>(in_[in_pos_++]), keys_);
      continue;
    }
    if (at_end_) {
      decoder_.finish(keys_);
      if (keys_.empty()) end_of_input(3);
      continue;
    }
    int wait = -1;
    if (decoder_.escape_pending()) {
      wait = in_tty_ ? kLoneEscapeMsTty : kLoneEscapeMsPipe;
    } else if (decoder_.in_sequence()) {
      wait = kSequenceMs;
    }
    Fill f = fill(wait);
    if (f == Fill::kTimeout) decoder_.finish(keys_);
    if (f == Fill::kEnd) at_end_ = true;
  }
  return static_cast<unsigned char>(keys_[keys_pos_++]);
}

// Text of keys typed in raw mode: Backspace and Ctrl+Backspace edit it,
// special keys and control bytes are left out.
std::string Terminal::line_from_keys(std::string_view raw) {
  KeyDecoder d(charset_, erase_);
  std::string keys;
  for (char c : raw) d.feed(static_cast<unsigned char>(c), keys);
  d.finish(keys);
  std::string text;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    unsigned char k = static_cast<unsigned char>(keys[i]);
    if (k == 0) {
      ++i;
    } else if (k == 0x08) {
      if (!text.empty()) text.pop_back();
    } else if (k == 0x7F) {
      text.clear();
    } else if (k >= 0x20) {
      text.push_back(static_cast<char>(k));
    }
  }
  return text;
}

// A whole line already in the input buffer (pipes: up to '\n'; a terminal
// in raw mode: up to CR or LF) is taken out into raw, without its end.
bool Terminal::take_buffered_line(std::string& raw) {
  std::size_t end = in_tty_ ? in_.find_first_of("\r\n", in_pos_) : in_.find('\n', in_pos_);
  if (end == std::string::npos) return false;
  raw.assign(in_, in_pos_, end - in_pos_);
  in_pos_ = end + 1;
  if (in_[end] == '\r' && in_pos_ < in_.size() && in_[in_pos_] == '\n') ++in_pos_;
  return true;
}

// The keys decoded in raw mode but not taken yet, as the text they start a
// line with (special keys and control bytes left out); the decoder starts
// afresh for the line.
std::string Terminal::take_decoded_text() {
  std::string text;
  for (; keys_pos_ < keys_.size(); ++keys_pos_) {
    unsigned char k = static_cast<unsigned char>(keys_[keys_pos_]);
    if (k == 0) {
      ++keys_pos_;
    } else if (k >= 0x20 && k != 0x7F) {
      text.push_back(static_cast<char>(k));
    }
  }
  keys_.clear();
  keys_pos_ = 0;
  decoder_.reset();
  return text;
}

bool Terminal::read_line(std::string& line) {
  flush();
  line.clear();
  std::string start = take_decoded_text();
  return in_tty_ ? read_terminal_line(start, line) : read_piped_line(start, line);
}

// Pipes and files: the bytes up to the next '\n' (a CR before it dropped),
// or at the end of input the bytes left; false when there are none.
bool Terminal::read_piped_line(const std::string& start, std::string& line) {
  std::string raw;
  for (;;) {
    handle_signals();
    if (take_buffered_line(raw)) break;
    if (at_end_) {
      raw.assign(in_, in_pos_, std::string::npos);
      in_.clear();
      in_pos_ = 0;
      if (raw.empty() && start.empty()) return false;
      break;
    }
    if (fill(-1) == Fill::kEnd) at_end_ = true;
  }
  if (!raw.empty() && raw.back() == '\r') raw.pop_back();
  line = start + text_to_cp850(raw, charset_);
  return true;
}

// A terminal: first what was typed ahead in raw mode (shown now, since raw
// mode did not echo it); a whole line there is the line. Otherwise the rest
// is typed in the terminal's line mode, which echoes and edits it.
bool Terminal::read_terminal_line(std::string start, std::string& line) {
  while (fill(0) == Fill::kData) {
  }
  std::string raw;
  if (take_buffered_line(raw)) {
    line = start + line_from_keys(raw);
    write(line);
    write("\n");
    flush();
    return true;
  }
  start += line_from_keys(std::string_view(in_).substr(in_pos_));
  in_.clear();
  in_pos_ = 0;
  write(start);
  flush();

  std::string typed;
  const bool ended = !read_in_line_mode(typed);
  std::string rest = text_to_cp850(typed, charset_);
  line = start + rest;
  tracker_.advance(rest);  // the terminal echoed it
  if (!ended) tracker_.advance("\n");
  // The echo is on the terminal, not in the output: the output's line
  // ends where it stood.
  if (!out_tty_) transcript_.end_line(out_, tracker_);
  return !(ended && line.empty());
}

// Reads in the terminal's line mode up to a line end (removed) or the end
// of input, then goes back to raw mode. false when input ended first.
bool Terminal::read_in_line_mode(std::string& typed) {
  if (!mode_) mode_ = std::make_unique<TerminalMode>(kIn);
  mode_->line();
  raw_ = false;
  bool ended = false;
  for (;;) {
    if (end_signal) {
      enter_raw();
      handle_signals();
    }
    char buf[4096];
    pollfd p{kIn, POLLIN, 0};
    if (poll(&p, 1, -1) < 0) continue;
    ssize_t n = ::read(kIn, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {
      ended = true;
      break;
    }
    typed.append(buf, static_cast<std::size_t>(n));
    if (typed.back() == '\n') break;
  }
  enter_raw();
  if (!typed.empty() && typed.back() == '\n') typed.pop_back();
  return !ended;
}

void Terminal::write(std::string_view cp850) {
  check_resize();
  if (output_broken_) {
    tracker_.advance(cp850);
  } else if (out_tty_) {
    encoder_.encode(cp850, out_, tracker_);
  } else {
    transcript_.write(cp850, out_, tracker_);
  }
  // After shutdown (static destructors may still write) nothing would send
  // the buffer on later.
  if (out_.size() >= kFlushAt || closed_) flush();
}

void Terminal::clear_screen() {
  if (out_tty_) {
    out_ += escapes::kClearScreen;
  } else if (tracker_.column() != 1) {
    transcript_.write("\n", out_, tracker_);  // a fresh line for the next screen's text
  }
  tracker_.move(1, 1);
  if (!out_tty_) transcript_.end_line(out_, tracker_);
  position_known_ = true;
}

void Terminal::move_cursor(int column, int row) {
  tracker_.move(column, row);
  if (out_tty_) {
    out_ += escapes::move_cursor(tracker_.column(), tracker_.row());
  } else {
    transcript_.moved(tracker_, out_);
  }
  position_known_ = true;
}

void Terminal::cursor_position(int& column, int& row) {
  check_resize();
  if (!position_known_) query_cursor();
  column = tracker_.column();
  row = tracker_.row();
}

void Terminal::screen_size(int& columns, int& rows) {
  check_resize();
  columns = tracker_.columns();
  rows = tracker_.rows();
}

// Asks the terminal where the cursor is (ESC [ 6 n, answered by
// ESC [ row ; column R). Keys typed meanwhile stay in the input buffer.
void Terminal::query_cursor() {
  position_known_ = true;
  if (!queries_work_ || !in_tty_ || !out_tty_) return;
  enter_raw();
  out_ += escapes::kQueryCursor;
  flush();
  long long deadline = now_ms() + kQueryMs;
  for (;;) {
    if (auto report = find_cursor_report(std::string_view(in_).substr(in_pos_))) {
      in_.erase(in_pos_ + report->start, report->length);
      tracker_.move(report->column, report->row);
      return;
    }
    long long left = deadline - now_ms();
    if (left <= 0) break;
    Fill f = fill(static_cast<int>(left));
    if (f == Fill::kTimeout) break;
    if (f == Fill::kEnd) {
      at_end_ = true;
      break;
    }
  }
  queries_work_ = false;  // no answer: never ask again
}

void Terminal::discard_pending_input() {
  if (!in_tty_) return;
  tcflush(kIn, TCIFLUSH);
  in_.clear();
  in_pos_ = 0;
  keys_.clear();
  keys_pos_ = 0;
  decoder_.reset();
}

void Terminal::flush() {
  if (!out_tty_) transcript_.settle(out_);
  std::size_t done = 0;
  while (done < out_.size() && !output_broken_) {
    std::size_t n = out_.size() - done;
    if (ending) {
      // The run is ending on a signal: output the reader does not take in
      // time is given up. Pieces of PIPE_BUF bytes fit a pipe that has room
      // at all, so the write itself does not wait.
      if (!writable_within(kOut, kEndingWriteMs)) {
        output_broken_ = true;
        break;
      }
      n = std::min<std::size_t>(n, PIPE_BUF);
    }
    ssize_t w = ::write(kOut, out_.data() + done, n);
    if (w > 0) {
      done += static_cast<std::size_t>(w);
    } else if (w < 0 && errno == EINTR) {
      continue;  // after an end signal, the next round waits only so long
    } else if (w < 0 && errno == EAGAIN) {
      pollfd p{kOut, POLLOUT, 0};
      poll(&p, 1, 1000);
    } else {
      output_broken_ = true;  // a closed pipe or a hung-up terminal
    }
  }
  out_.clear();
}

Terminal* instance = nullptr;

}  // namespace

ConsoleDevice& terminal_device() {
  if (!instance) {
    instance = new Terminal;
    std::atexit(terminal_shutdown);
  }
  return *instance;
}

void terminal_shutdown() {
  if (instance) instance->shutdown();
}

}  // namespace platform
