"""Running the real program (build/vorna) for end-to-end tests.

A Workdir is a fresh temporary working directory, removed afterwards. In it
a test writes register files, runs the program through pipes or in tmux,
and reads back files and exit statuses:

    from vorna_e2e import Workdir

    with Workdir() as w:                         # help file copied in
        w.write_register("jasenet.dat", "Kerho", 10, ["1|Kettu Ari|..."])
        r = w.run(["jasenet"], "0")              # keys typed, as Latin-1 text
        assert r.status == 0
        assert "Vornassa Kerho on 1 jäsentä." in r.text
        with w.tmux(["jasenet"], height=50) as t:   # a real terminal
            t.wait_for("Valitse:")
            t.send_keys("0")
            assert t.wait_exit() == 0
        w.read("jasenet.dat")                    # Latin-1 text of a file

Through pipes the program runs with LC_ALL=C, which it takes for UTF-8, as
keys and as output; r.text is the output decoded, with the terminal
control sequences and carriage returns taken out (r.raw keeps the bytes).
keys_bytes gives the bytes that typing a text sends. In tmux it runs in an
80-column UTF-8 terminal (tests/e2e/tmux.py).

Workdir(help=False) leaves the help file out. The program also looks for
its help file beside itself and in ../share/vorna from its folder, so then
it is run from a copy of the binary in a folder of its own, where no help
file lies in either place.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux import Tmux  # noqa: E402

_HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.environ.get("VORNA_SOURCE_DIR", os.path.normpath(os.path.join(_HERE, "..", "..")))
BINARY_DIR = os.environ.get("VORNA_BINARY_DIR", os.path.join(SOURCE_DIR, "build"))
PROGRAM = os.path.join(BINARY_DIR, "vorna")
HELP_FILE = os.path.join(SOURCE_DIR, "data", "vorna.hlp")

# Terminal control sequences the console writes (cursor moves, clearing).
_CONTROL = re.compile(r"\x1b(\[[0-9;?]*[A-Za-z]|[()][0-9A-Za-z]|[=>78cM])")


class Result:
    """One finished run: status (exit status, 128 + n for a signal n),
    raw (output bytes) and text (readable output)."""

    def __init__(self, status, raw):
        self.status = status
        self.raw = raw
        self.text = screen_text(raw)

    def __repr__(self):
        return "Result(status=%r, text=%r)" % (self.status, self.text[-2000:])


def screen_text(raw):
    """UTF-8 output bytes as text without control sequences and CRs."""
    return _CONTROL.sub("", raw.decode("utf-8")).replace("\r", "")


def keys_bytes(keys):
    """The bytes typing keys (str) sends to the program under LC_ALL=C,
    or keys as they are when they are bytes already."""
    return keys if isinstance(keys, bytes) else keys.encode("utf-8")


class Workdir:
    def __init__(self, help=True):
        self.path = tempfile.mkdtemp(prefix="vorna-e2e-")
        self.program = PROGRAM
        if help:
            shutil.copyfile(HELP_FILE, self.file("vorna.hlp"))
        else:
            os.mkdir(self.file("ohjelma"))
            self.program = self.file("ohjelma", "vorna")
            shutil.copy2(PROGRAM, self.program)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        shutil.rmtree(self.path, ignore_errors=True)
        return False

    def file(self, *parts):
        return os.path.join(self.path, *parts)

    # --- files ---
    def write(self, name, text):
        """Writes text (str, stored as Latin-1) to a file of the workdir."""
        with open(self.file(name), "wb") as f:
            f.write(text.encode("latin-1"))

    def write_register(self, name, full_name, capacity, records=()):
        """A register file: the full name, the capacity, one line a member."""
        self.write(name, "".join(l + "\n" for l in [full_name, str(capacity)] + list(records)))

    def read(self, name):
        """The Latin-1 text of a file, or None when it does not exist."""
        try:
            with open(self.file(name), "rb") as f:
                return f.read().decode("latin-1")
        except FileNotFoundError:
            return None

    def exists(self, name):
        return os.path.exists(self.file(name))

    # --- running ---
    # Each way of running takes, besides the arguments: env, variables
    # added to the environment (HOME, say); user, a (uid, gid, groups)
    # triple to run as with setpriv (see as_user); preexec_fn, run in the
    # child before the program starts (resource limits).
    def command(self, args=(), user=None):
        return (as_user(*user) if user else []) + [self.program] + [str(a) for a in args]

    def run(self, args=(), keys="", timeout=20, env=None, user=None, preexec_fn=None):
        """Runs the program with the keys (str as typed text, or bytes as
        they are) on standard input, which then ends. Returns a Result."""
        data = keys_bytes(keys)
        proc = subprocess.run(self.command(args, user), input=data, cwd=self.path,
                              env=_environment(env), stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, timeout=timeout, preexec_fn=preexec_fn)
        status = proc.returncode if proc.returncode >= 0 else 128 - proc.returncode
        return Result(status, proc.stdout)

    def start(self, args=(), env=None, user=None, preexec_fn=None):
        """Starts the program with pipes for standard input and output and
        returns a Running: for tests that type in steps, wait for output or
        signal the program while it waits."""
        return Running(self.command(args, user), self.path, env=env, preexec_fn=preexec_fn)

    def tmux(self, args=(), width=80, height=25, env=None):
        """The program in a real UTF-8 terminal under tmux (a Tmux object;
        use it in a with statement)."""
        return Tmux(self.command(args), width=width, height=height, cwd=self.path, env=env)


def add_shown_member_and_leave(t, members):
    """In the Tmux t, at the question after a new member's display form:
    adds the member (K), which makes `members` members, cancels the next one
    (q) and leaves from the menu (0). Returns the exit status."""
    t.send_text("K")
    t.wait_for("Jäseniä on nyt %d." % members)
    t.send_text("q")
    t.send_keys("Enter")
    t.wait_for("on %d jäsentä." % members)
    t.send_text("0")
    return t.wait_exit()


def leave_to_menu_and_end(t):
    """In the Tmux t: Esc back to the menu, where 0 leaves. Returns the exit
    status."""
    t.send_keys("Escape")
    t.wait_for("Valitse:")
    t.send_text("0")
    return t.wait_exit()


def first_fee_settings(t, payee):
    """In the Tmux t, at the main menu of a register without fee settings:
    command 5 with the payee's default (which must be payee), a valid IBAN
    and the other settings' defaults, up to the fee menu."""
    t.send_keys("5")
    t.wait_for("Maksun saaja         >" + payee)
    t.send_keys("Enter")
    t.wait_for("Tilinumero (IBAN)    >")
    t.send_text("FI21 1234 5600 0007 85")
    t.send_keys("Enter")
    for _ in ("BIC", "Maksuvuosi", "Eräpäivä"):
        t.send_keys("Enter")
    t.wait_for("   6  = maksuasetukset")


def leave_fee_menu_and_end(t):
    """In the Tmux t, at the fee menu: back to the main menu, where 0
    leaves. Returns the exit status."""
    t.send_keys("0")
    t.wait_for("   5  = päivitä jäsenmaksuja")
    t.send_keys("0")
    return t.wait_exit()


def _environment(extra=None):
    """The environment of a run: the C locale on a dumb terminal."""
    return dict(os.environ, LC_ALL="C", LANG="C", TERM="dumb", **(extra or {}))


def as_user(uid, gid, groups=()):
    """The command prefix that runs a program as the user uid with the
    primary group gid and exactly the supplementary groups given (CI runs
    as root, which no permission stops)."""
    prefix = ["setpriv", "--reuid=%d" % uid, "--regid=%d" % gid]
    if groups:
        return prefix + ["--groups=" + ",".join(str(g) for g in groups)]
    return prefix + ["--clear-groups"]


def program_pid(t, timeout=10.0):
    """The process id of the program running in the Tmux t: the process
    running PROGRAM among the pane's process and its descendants."""
    out = subprocess.run(["tmux", "-L", t.socket, "display-message", "-p", "-t", t.target,
                          "#{pane_pid}"], stdout=subprocess.PIPE, check=True, timeout=30)
    pane = int(out.stdout.decode().strip())
    deadline = time.monotonic() + timeout
    while True:
        todo = [pane]
        while todo:
            pid = todo.pop()
            try:
                if os.path.basename(os.readlink("/proc/%d/exe" % pid)) == "vorna":
                    return pid
                with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
                    todo += [int(c) for c in f.read().split()]
            except (FileNotFoundError, ProcessLookupError, PermissionError):
                pass
        if time.monotonic() > deadline:
            raise RuntimeError("no program process under the tmux pane %d" % pane)
        time.sleep(0.05)


class Running:
    """The program running on pipes (LC_ALL=C), its output collected."""

    def __init__(self, command, cwd, env=None, preexec_fn=None):
        self.proc = subprocess.Popen(command, cwd=cwd, env=_environment(env),
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.STDOUT, preexec_fn=preexec_fn)
        self._raw = bytearray()
        self._lock = threading.Lock()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        while True:
            chunk = os.read(self.proc.stdout.fileno(), 4096)
            if not chunk:
                return
            with self._lock:
                self._raw += chunk

    def text(self):
        with self._lock:
            return screen_text(bytes(self._raw))

    def send(self, keys):
        """Types keys (str as typed text, or bytes)."""
        data = keys_bytes(keys)
        self.proc.stdin.write(data)
        self.proc.stdin.flush()

    def wait_for(self, text, count=1, timeout=10.0):
        """Waits until the output holds text at least count times."""
        deadline = time.monotonic() + timeout
        while self.text().count(text) < count:
            if time.monotonic() > deadline or self.proc.poll() is not None:
                raise AssertionError("no %r in output: %r" % (text, self.text()[-2000:]))
            time.sleep(0.02)

    def signal(self, sig):
        self.proc.send_signal(sig)

    def finish(self, timeout=10.0):
        """Closes standard input, waits for the end and returns a Result."""
        try:
            self.proc.stdin.close()
        except BrokenPipeError:
            pass
        self.proc.wait(timeout=timeout)
        self._reader.join(timeout)
        self.proc.stdout.close()
        status = self.proc.returncode
        if status < 0:
            status = 128 - status
        with self._lock:
            return Result(status, bytes(self._raw))
