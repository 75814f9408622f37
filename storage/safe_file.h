#pragma once
// Crash-safe replacement of a file: the new content is written to a
// temporary file in the same folder, flushed to disk and only then renamed
// over the old file, so that at every moment the file holds either its old
// or its new content in full.
//
// Temporary names are the target's name, ".tmp", the process id, "." and
// twelve random hexadecimal digits, created exclusively (O_EXCL): nobody can
// know them beforehand, and a name somebody else made is never used.
#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace safe_file {

// The permission bits, owner and group a new file is given. kKeepOwner and
// kKeepGroup leave what the file got when it was created.
inline constexpr uid_t kKeepOwner = static_cast<uid_t>(-1);
inline constexpr gid_t kKeepGroup = static_cast<gid_t>(-1);
struct Protection {
  mode_t mode = S_IRUSR | S_IWUSR;
  uid_t owner = kKeepOwner;
  gid_t group = kKeepGroup;
};
// The protection of the file st describes.
Protection protection_of(const struct stat& st);

// The name a save over name writes: when name is a symbolic link, the full
// path of the file it finally points to (so the link stays a link and the
// temporary file goes beside that file); otherwise name itself.
std::string resolve(const std::string& name);
// Twelve hexadecimal digits from the kernel's random source, for a name
// nobody can know beforehand.
std::string unpredictable_digits();
// Removes temporary files left next to path by a save that was killed
// (path.tmp<pid>.<hexadecimal digits> of a process that no longer runs).
void remove_stale_temporaries(const std::string& path);
// The folder of a file name ("." for a bare name).
std::string folder_of(const std::string& path);

// 0 when target may be replaced: nothing stands at the name, or a regular
// file that a plain open for writing (no truncation) opens. Otherwise the
// errno of that open, EISDIR for a folder and EI_TAVALLINEN_TIEDOSTO
// (storage/file_errors.h) for any other kind of file.
int check_writable(const std::string& target);
// 0 when a file named as a temporary file of target can be created in
// the folder of target (it is removed at once); the errno otherwise. This
// finds a missing or read-only folder and a name too long for a temporary
// name before anything has been written.
int check_folder(const std::string& target);
// The error of a file that could not be made beside target: ENOENT from a
// folder that stands becomes KANSIO_EI_OTA_TIEDOSTOJA (storage/file_errors.h).
int creation_error(const std::string& target, int error);

class Replacement {
 public:
  // Checks that target may be replaced (check_writable) and creates a
  // temporary file exclusively in its folder. ok() tells whether that
  // worked. With a protection the file gets it at once: its group must
  // take (error RYHMAA_EI_VOI_SAILYTTAA of storage/file_errors.h otherwise),
  // its owner only where the system allows. Without one the new file gets
  // the permission bits of the file standing at the name when it is
  // committed (0600 when none).
  explicit Replacement(const std::string& target);
  Replacement(const std::string& target, const Protection& protection);
  // Removes the temporary file unless commit() succeeded.
  ~Replacement();
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  bool ok() const { return fd_ >= 0 && !failed_; }
  // The errno of the first failure (0 while none): why ok(), write() or
  // commit() gave false.
  int error() const { return error_; }
  // True when the failure was that the temporary file could not be made
  // (the target itself could be replaced).
  bool temporary_refused() const { return temporary_refused_; }
  // Appends data (buffered). false once any write has failed.
  bool write(std::string_view data);
  // Writes out the buffer, fsyncs, closes the temporary file, renames it
  // over target and fsyncs the folder. On any failure
  // the temporary file is removed, target is left untouched and the result
  // is false.
  bool commit();
  // Makes commit() keep the file it replaces as backup: only once the new
  // file is complete on disk does the old file replace an older backup,
  // just before the rename over target (a crash so never leaves the new
  // file beside anything but the old one as its backup). A commit that
  // fails leaves target and the older backup as they were, each its own
  // file.
  void keep_backup_as(const std::string& backup) { backup_ = backup; }
  // After commit(): 0 when the backup asked for was made, otherwise the
  // errno why not (ENOENT when no file stood at target to keep).
  int backup_error() const { return backup_error_; }
  // The temporary file's descriptor until commit() or a failure (-1 then).
  // Whatever the caller does with a duplicate of it (a lock, an fstat)
  // stays with the new file.
  int descriptor() const { return fd_; }
  // Bytes that have reached the temporary file so far, a failed write's
  // partial progress included (data still in the buffer is not counted).
  std::size_t written() const { return written_; }

 private:
  bool flush_buffer();
  // Writes data straight to the file and starts its way to the disk.
  bool write_through(std::string_view data);
  // Creates the temporary file after checking the target; false on failure.
  bool open_temporary();
  // Keeps the file at target as backup_ (backup_error_ tells how it went);
  // older gets a second name of the backup replaced, when there was one and
  // it could be made. true when the backup now is the file at target.
  bool rotate_backup(std::string& older);
  // Gives the temporary file its protection; false (and error_) when the
  // group or the permission bits cannot be set.
  bool protect();
  void fail(int error);
  void discard();

  std::string target_;
  std::string temp_;
  std::string buffer_;
  std::optional<Protection> protection_;
  std::string backup_;
  int backup_error_ = 0;
  std::size_t written_ = 0;
  int fd_ = -1;
  int error_ = 0;
  bool failed_ = false;
  bool committed_ = false;
  bool temporary_refused_ = false;
};

// Makes backup a second name of the existing file target (a hard link, or a
// copy where links are not possible), atomically replacing an older backup.
// target itself is never removed or changed, and no file the program did
// not make itself is ever renamed. 0 when done, non-zero when target does
// not exist or the backup could not be made.
int keep_backup(const std::string& target, const std::string& backup);
// The first step of keep_backup: a second name of target (a hard link, a
// copy where links are not possible) under a temporary name beside backup,
// left in temp. 0 or the errno; nothing is left behind on failure.
int stage_backup(const std::string& target, const std::string& backup, std::string& temp);
// The last step: renames the staged temp over backup (removing temp when
// that fails). 0 or the errno.
int finish_backup(const std::string& temp, const std::string& backup);

namespace testing {
// Test seam: after this many more bytes have been written by any
// Replacement, writes fail as on a full disk. A negative value turns it off.
void fail_writes_after(long bytes);
// Test seam: temporary names end in a counter 0, 1, ... instead of random
// digits, so a test can take them all beforehand. false turns it off.
void predictable_names(bool on);
}  // namespace testing

}  // namespace safe_file
