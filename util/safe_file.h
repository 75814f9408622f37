#pragma once
// Crash-safe replacement of a file: the new content is written to a
// temporary file in the same folder, flushed to disk and only then renamed
// over the old file, so that at every moment the file holds either its old
// or its new content in full.
#include <string>
#include <string_view>

namespace safe_file {

class Replacement {
 public:
  // Creates a temporary file exclusively (O_EXCL) in the folder of target.
  // ok() tells whether that worked.
  explicit Replacement(const std::string& target);
  // Removes the temporary file unless commit() succeeded.
  ~Replacement();
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  bool ok() const { return fd_ >= 0 && !failed_; }
  // Appends data (buffered). false once any write has failed.
  bool write(std::string_view data);
  // Writes out the buffer, fsyncs, gives the temporary file the permission
  // bits of the file it replaces (0600 for a new file: registers hold
  // personal data), closes it, renames it over target and fsyncs the
  // folder. On any failure the temporary file is removed, target is left
  // untouched and the result is false.
  bool commit();
  // Bytes that have reached the temporary file so far, a failed write's
  // partial progress included (data still in the buffer is not counted).
  std::size_t written() const { return written_; }

 private:
  bool flush_buffer();
  // Writes data straight to the file and starts its way to the disk.
  bool write_through(std::string_view data);
  void discard();

  std::string target_;
  std::string temp_;
  std::string buffer_;
  std::size_t written_ = 0;
  int fd_ = -1;
  bool failed_ = false;
  bool committed_ = false;
};

// Makes backup a second name of the existing file target (a hard link, or a
// copy where links are not possible), atomically replacing an older backup.
// target itself is never removed or changed. 0 when done, non-zero when
// target does not exist or the backup could not be made.
int keep_backup(const std::string& target, const std::string& backup);

namespace testing {
// Test seam: after this many more bytes have been written by any
// Replacement, writes fail as on a full disk. A negative value turns it off.
void fail_writes_after(long bytes);
}  // namespace testing

}  // namespace safe_file
