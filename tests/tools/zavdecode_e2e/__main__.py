#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-2-Clause
"""End-to-end tests of zavdecode, run through the binary.

    zavdecode_e2e --group GROUP --zavdecode PATH [--shared DIR]
                 [--fixtures DIR] [--work DIR] [--native PATH] [--wine PATH]

Each group is a unittest TestCase class (GROUPS), run test by test in the
order written; a table of like cases runs as sub-tests of one test. The exit
status is 0 when every case that ran passed, 1 on a failure, and 77 (which
ctest reports as skipped) when nothing could run, for example without the
conformance vectors or the encoder-made fixtures; with ZAV_REQUIRE_FIXTURES=1
missing fixtures are a failure instead.

Expected values come from outside the program under test: the sample count
of the signal the encoder was given, mpg123's decode, the conformance
references, frame counts from a header walk written here, the streams that
ffmpeg put into a multiplex.

Beside this file: runner.py (the process runner and the result), case.py
(the base of every group), pcm_files.py, mpeg_headers.py and tag_builders.py
(formats read and written here), and one module for each group.
"""

import argparse
import sys
import tempfile
import unittest

from runner import CaseResult, SKIP_STATUS, tests_in_order
from case import ZavdecodeTest
from vectors import Vectors
from wav import Wav
from gapless import Gapless
from program_streams import ProgramStreams
from seek import Seek
from tags import Tags
from rate import Rate
from errors import Errors
from standard_streams import Pipes
from info import Info
from batch import Batch
from wine import Wine
from transport_streams import TransportStreams
from metadata import Metadata
from wine_inputs import WineInputs


GROUPS = {"vectors": Vectors, "wav": Wav, "gapless": Gapless, "ps": ProgramStreams, "seek": Seek,
          "tags": Tags, "rate": Rate, "errors": Errors, "pipes": Pipes, "info": Info,
          "batch": Batch, "wine": Wine}
GROUPS.update({"ts": TransportStreams, "metadata": Metadata, "wine_inputs": WineInputs})


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--group", required=True, choices=sorted(GROUPS))
    parser.add_argument("--zavdecode", required=True)
    parser.add_argument("--shared")
    parser.add_argument("--fixtures")
    parser.add_argument("--work", default=tempfile.gettempdir())
    parser.add_argument("--native")
    parser.add_argument("--wine")
    args = parser.parse_args()
    ZavdecodeTest.configure(args)
    # Standard output, so that what the cases print stays beside their lines.
    runner = unittest.TextTestRunner(stream=sys.stdout, verbosity=2, resultclass=CaseResult)
    result = runner.run(tests_in_order(GROUPS[args.group]))
    failed = len(result.failures) + len(result.errors) + len(result.unexpectedSuccesses)
    print("%d passed, %d failed, %d skipped" % (result.passed, failed, len(result.skipped)))
    if not result.wasSuccessful():
        return 1
    if result.passed == 0:
        return SKIP_STATUS
    return 0


if __name__ == "__main__":
    sys.exit(main())
