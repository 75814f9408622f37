"""A small driver for running a program in a real terminal under tmux.

Each Tmux object runs its own tmux server on a private socket (tmux -L), so
tests never touch a user's sessions and can run in parallel. The server is
always killed at the end (use the object as a context manager, or call
kill()).

    from tmux import Tmux

    with Tmux(["./build/vorna", "jasenet.dat"], width=80, height=25,
              cwd=workdir) as t:
        t.wait_for("Valitse")            # screen text, 10 s by default
        t.send_keys("1")                 # tmux key names: "Up", "Enter", "C-h"
        t.send_text("Mäkinen")           # literal text, typed as is
        screen = t.capture()             # the visible screen as one string
        status = t.wait_exit()           # the command's exit status

The command runs with LANG and LC_ALL set to C.UTF-8 unless env overrides
them; env adds to (or, with None as a value, removes from) the caller's
environment. The pane stays open after the command ends, so its last screen
can still be captured and its exit status read.
"""

import itertools
import os
import shlex
import shutil
import subprocess
import tempfile
import time

_counter = itertools.count()


class TmuxError(RuntimeError):
    pass


class Tmux:
    def __init__(self, command, width=80, height=25, cwd=None, env=None):
        """command: a list of arguments (quoted for the shell here) or one
        shell command string. Starts the session at once."""
        if shutil.which("tmux") is None:
            raise TmuxError("tmux is not installed")
        if isinstance(command, (list, tuple)):
            command = " ".join(shlex.quote(str(a)) for a in command)
        self.socket = "vorna-%d-%d-%d" % (os.getpid(), next(_counter), time.monotonic_ns() % 100000)
        self.target = "main:0.0"
        self.width = width
        self.height = height
        self._env = dict(os.environ)
        self._env.pop("TMUX", None)
        self._env.pop("TMUX_PANE", None)
        self._env["LANG"] = "C.UTF-8"
        self._env["LC_ALL"] = "C.UTF-8"
        self._env["TERM"] = "screen"
        for key, value in (env or {}).items():
            if value is None:
                self._env.pop(key, None)
            else:
                self._env[key] = str(value)
        self._alive = True
        self._conf = None
        self._status_file = None
        # The command's environment is set explicitly (tmux would otherwise
        # hand it its own global environment, which differs per version).
        exports = " ".join(
            "%s=%s" % (k, shlex.quote(self._env[k]))
            for k in ("LANG", "LC_ALL", "LC_CTYPE", "TERM", "PATH")
            if k in self._env)
        unset = "" if "LC_CTYPE" in self._env else "unset LC_CTYPE; "
        # The shell records the command's status in a file of ours (tmux does
        # not always report it for a pane that ended quickly), and lingers a
        # moment, since tmux may drop the last output of a command that ends
        # at once.
        fd, self._status_file = tempfile.mkstemp(suffix=".status")
        os.close(fd)
        os.unlink(self._status_file)
        status_file = shlex.quote(self._status_file)
        shell_command = ("%sexport %s; %s\n__s=$?; echo $__s >%s.tmp; mv %s.tmp %s; "
                         "sleep 0.3; exit $__s" % (unset, exports, command, status_file,
                                                   status_file, status_file))
        # The options live in a private configuration file, so they are in
        # force before the command starts (remain-on-exit above all).
        self._conf = tempfile.NamedTemporaryFile("w", suffix=".conf", delete=False)
        self._conf.write("set -g remain-on-exit on\n"
                         "set -g status off\n"
                         "set -g default-terminal screen\n")
        self._conf.close()
        try:
            self._tmux("-f", self._conf.name, "new-session", "-d", "-s", "main",
                       "-x", str(width), "-y", str(height),
                       "-c", str(cwd or os.getcwd()),
                       "sh", "-c", shell_command)
        except Exception:
            self.kill()
            raise

    # --- context manager ---
    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.kill()
        return False

    # --- low level ---
    def _tmux(self, *args, check=True):
        result = subprocess.run(["tmux", "-L", self.socket] + list(args),
                                env=self._env, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, timeout=30)
        if check and result.returncode != 0:
            raise TmuxError("tmux %s failed: %s" % (
                " ".join(args), result.stderr.decode(errors="replace").strip()))
        return result.stdout.decode("utf-8", errors="replace")

    def kill(self):
        """Stops the tmux server (and with it the command). Idempotent."""
        if self._alive:
            self._alive = False
            subprocess.run(["tmux", "-L", self.socket, "kill-server"], env=self._env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
            for path in (self._conf.name if self._conf else None, self._status_file):
                if path:
                    try:
                        os.unlink(path)
                    except OSError:
                        pass

    # --- input ---
    def send_keys(self, *keys):
        """Sends tmux key names ("Up", "Enter", "Escape", "BSpace", "C-h",
        "F1", "a", ...), each one key."""
        if keys:
            self._tmux("send-keys", "-t", self.target, *keys)

    def send_text(self, text):
        """Types text literally (UTF-8), no key names interpreted."""
        if text:
            self._tmux("send-keys", "-t", self.target, "-l", text)

    def send_bytes(self, data):
        """Sends raw bytes to the program, as if the terminal sent them."""
        if data:
            self._tmux("send-keys", "-t", self.target, "-H",
                       *["%02x" % b for b in bytes(data)])

    def resize(self, width, height):
        self.width, self.height = width, height
        self._tmux("resize-window", "-t", "main:0", "-x", str(width), "-y", str(height))

    # --- screen ---
    def capture(self):
        """The visible screen: one string, rows joined by '\\n', trailing
        spaces of each row removed."""
        text = self._tmux("capture-pane", "-p", "-t", self.target)
        rows = [line.rstrip() for line in text.split("\n")]
        # tmux's own note on a finished pane is not the program's output.
        rows = [r for r in rows if not r.startswith("Pane is dead (")]
        return "\n".join(rows).rstrip("\n")

    def lines(self):
        """The visible screen as a list of exactly `height` rows."""
        rows = self.capture().split("\n")
        return (rows + [""] * self.height)[:self.height]

    def cursor(self):
        """The cursor position (column, row), 0-based."""
        out = self._tmux("display-message", "-p", "-t", self.target,
                         "#{cursor_x} #{cursor_y}")
        x, y = out.split()
        return int(x), int(y)

    def wait_for(self, text, timeout=10.0):
        """Waits until the screen contains text (a string, or a callable
        taking the screen and returning true). Returns the screen; raises
        TmuxError with the last screen on timeout or when the command ended
        without showing it."""
        deadline = time.monotonic() + timeout
        while True:
            screen = self.capture()
            if (text(screen) if callable(text) else text in screen):
                return screen
            if time.monotonic() > deadline:
                raise TmuxError("timed out waiting for %r; screen:\n%s" % (text, screen))
            if self.exited():
                screen = self.capture()
                if (text(screen) if callable(text) else text in screen):
                    return screen
                raise TmuxError("command ended (status %s) without showing %r; screen:\n%s"
                                % (self.exit_status(), text, screen))
            time.sleep(0.05)

    def wait_stable(self, quiet=0.3, timeout=10.0):
        """Waits until the screen has not changed for `quiet` seconds."""
        deadline = time.monotonic() + timeout
        last = self.capture()
        since = time.monotonic()
        while time.monotonic() < deadline:
            time.sleep(0.05)
            now = self.capture()
            if now != last:
                last, since = now, time.monotonic()
            elif time.monotonic() - since >= quiet:
                return now
        return last

    # --- the command's end ---
    def exited(self):
        """True once the command has ended."""
        return os.path.exists(self._status_file)

    def exit_status(self):
        """The command's exit status, or None while it runs. A command killed
        by a signal gives 128 + the signal number (as the shell reports it)."""
        try:
            with open(self._status_file) as f:
                return int(f.read().strip())
        except (OSError, ValueError):
            return None

    def wait_exit(self, timeout=10.0):
        """Waits for the command to end and returns its exit status."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            status = self.exit_status()
            if status is not None:
                return status
            time.sleep(0.05)
        raise TmuxError("command still running after %ss; screen:\n%s" % (timeout, self.capture()))
