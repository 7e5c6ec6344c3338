# SPDX-License-Identifier: BSD-2-Clause
"""Running the program and the groups: the process runner, the case check and the result that counts the cases that passed."""

import os
import subprocess
import tempfile
import unittest


SKIP_STATUS = 77


def check(condition, message):
    """Fails the running case with message (unittest's failure, not an error)."""
    if not condition:
        raise AssertionError(message)


class Runner:
    def __init__(self, args):
        self.binary = os.path.abspath(args.zavdecode)
        self.wine = args.wine
        self.work = os.path.abspath(args.work)
        os.makedirs(self.work, exist_ok=True)

    def command(self, args):
        base = [self.wine, self.binary] if self.wine else [self.binary]
        return base + [str(a) for a in args]

    def run(self, args, stdin=None, env=None, preexec=None, timeout=120, binary=None, cwd=None):
        command = ([binary] if binary else self.command([])) + [str(a) for a in args]
        full_env = dict(os.environ)
        full_env.pop("ZAV_LIBRARY_PATH", None)
        if env:
            full_env.update(env)
        if not self.wine:
            return subprocess.run(command, input=stdin, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, env=full_env, preexec_fn=preexec,
                                  timeout=timeout, cwd=cwd or self.work)
        # Under Wine the output goes through files: a wineserver that the run
        # starts keeps pipes open for seconds after the program has ended.
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            r = subprocess.run(command, input=stdin, stdout=out, stderr=err, env=full_env,
                               preexec_fn=preexec, timeout=timeout, cwd=cwd or self.work)
            out.seek(0)
            err.seek(0)
            return subprocess.CompletedProcess(command, r.returncode, out.read(), err.read())

    def decode(self, args, **kw):
        """Runs and insists on success; returns the completed process."""
        r = self.run(args, **kw)
        check(r.returncode == 0, "zavdecode %s: status %d: %s" %
              (" ".join(map(str, args)), r.returncode, r.stderr.decode(errors="replace").strip()))
        return r

    def path(self, name):
        return os.path.join(self.work, name)


def tests_in_order(group):
    """The group's tests in the order they are written, which reads best in a
    log (unittest's loader sorts them by name)."""
    return unittest.TestSuite(group(name) for name in vars(group) if name.startswith("test_"))


class CaseResult(unittest.TextTestResult):
    """Counts the cases that passed: a test, or each sub-test of a table,
    so that a run in which everything was skipped can say so."""

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.passed = 0
        self.tables = set()

    def addSubTest(self, test, subtest, err):
        super().addSubTest(test, subtest, err)
        self.tables.add(test.id())
        if err is None:
            self.passed += 1

    def addSuccess(self, test):
        super().addSuccess(test)
        if test.id() not in self.tables:
            self.passed += 1
