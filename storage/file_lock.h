#pragma once
// One run's claim on a file it edits, so that no other run edits it at the
// same time: an advisory lock (flock) on a lock file beside it, NAME.lock,
// holding "pid host" of the run that has it, and a second one on the file's
// own inode, so that another name of the same file (a hard link) is caught
// too. The kernel drops both when the holder ends in any way, a SIGKILL
// included, so nothing is ever left stale; the lock file stays and is
// reused by the next run.
#include <sys/stat.h>

#include <string>

// Who holds a lock: the process id and host name it wrote ("" when not
// known).
struct cLukonHaltija {
  std::string prosessi;
  std::string kone;
};

class cTiedostolukko {
 public:
  cTiedostolukko() = default;
  // Releases whatever is held.
  ~cTiedostolukko();
  cTiedostolukko(cTiedostolukko&& toinen) noexcept;
  cTiedostolukko& operator=(cTiedostolukko&& toinen) noexcept;
  cTiedostolukko(const cTiedostolukko&) = delete;
  cTiedostolukko& operator=(const cTiedostolukko&) = delete;

  // Takes the lock of the file kohde (a name already resolved): first the
  // inode of the file open at sisalto (when it is a descriptor), then the
  // lock file kohde + ".lock". A lock file made here gets the read and
  // write bits and the group of malli (the file itself), so everyone who
  // may edit the file may take its lock; 0600 without malli. A run that is
  // refused makes no file. 0 when taken; EWOULDBLOCK when another run holds
  // it (haltija tells who, as far as known); another errno when the lock
  // file cannot be made or opened. Whatever was held before is let go.
  int lukitse(const std::string& kohde, const struct stat* malli, int sisalto,
              cLukonHaltija& haltija);
  // Locks the inode of the file open at fd (a duplicate of fd is kept),
  // then lets go of the inode locked before: after a save the lock moves
  // to the new file. 0, EWOULDBLOCK (haltija as far as the system tells)
  // or another errno; a file system without locks counts as locked.
  int lukitse_sisalto(int fd, cLukonHaltija& haltija);
  // True when the lock file held is the lock file of kohde (the same file
  // by another name, too).
  bool on_lukko(const std::string& kohde) const;
  // Whether another run holds the lock of the file open at fd (its inode),
  // found without taking a lock or making a file: EWOULDBLOCK when it does
  // (haltija tells who, as far as known, from kohde + ".lock"), 0 when it
  // does not or the file system has no locks.
  static int kokeile(int fd, const std::string& kohde, cLukonHaltija& haltija);
  // Lets go of both locks.
  void vapauta();
  // Lets go of both locks, first removing the lock file when this lock
  // made it and it still stands at its name: a run that ends without
  // writing leaves no file behind.
  void luovu();
  bool lukittu() const { return lukko_ >= 0; }

 private:
  // lukitse_sisalto; who holds a refused lock is read from lukkotiedosto
  // first, when it is given and there.
  int ota_sisalto(int fd, const std::string& lukkotiedosto, cLukonHaltija& haltija);
  // lukitse, on its yritys'th try of the lock file's name.
  int lukitse_nimi(const std::string& kohde, const struct stat* malli, int sisalto,
                   cLukonHaltija& haltija, int yritys);

  int lukko_ = -1;    // the lock file
  int sisalto_ = -1;  // the file itself
  std::string tehty_;  // the lock file's name when this lock made it
};
