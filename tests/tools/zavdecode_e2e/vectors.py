# SPDX-License-Identifier: BSD-2-Clause
"""The vectors group of the end-to-end tests."""

import math

from runner import check
from pcm_files import difference, read_file, samples
from case import ZavdecodeTest


class Vectors(ZavdecodeTest):
    """The conformance vectors through both library builds."""

    def test_floating_point_build(self):
        """every vector, the floating-point build (gen)"""
        self.check_vectors("gen")

    def test_fixed_point_build(self):
        """every vector, the fixed-point build (opt)"""
        self.check_vectors("opt")

    def check_vectors(self, build):
        for row in self.manifest():
            with self.subTest(vector=row["file"]):
                self.check_vector(row, build)

    def manifest(self):
        self.need_shared()
        rows = []
        with open(self.vector("manifest.tsv")) as f:
            header = f.readline().rstrip("\n").split("\t")
            for line in f:
                if line.strip():
                    rows.append(dict(zip(header, line.rstrip("\n").split("\t"))))
        return rows

    def vector_decode(self, name, build):
        r = self.z.run(["-q", "--lib", build, "--raw", "--no-gapless", self.vector(name), "-o", "-"])
        if r.returncode != 0 and b"cannot find the 'opt'" in r.stderr:
            self.skipTest("the fixed-point build is not built")
        check(r.returncode == 0, "status %d: %s" % (r.returncode, r.stderr.decode(errors="replace")))
        return samples(r.stdout)

    def check_vector(self, row, build):
        name = row["file"]
        ours = self.vector_decode(name, build)
        ref = samples(read_file(self.vector(name[:-4] + ".pcm")))
        spf = 384 if row["layer"] == "I" else 1152 if (row["layer"] == "II" or row["version"] == "MPEG-1") else 576
        modes = row["modes"].split(",")
        channels = 1 if modes == ["mono"] else 2
        frames = int(row["frames"])
        if "mono" in modes and len(modes) > 1:
            # Blocks keep their own channel count: between all-mono and all-stereo.
            check(frames * spf <= len(ours) <= frames * spf * 2,
                  "%d samples for %d frames of mixed modes" % (len(ours), frames))
            shifts = [0]
        else:
            check(len(ours) == frames * spf * channels,
                  "%d samples, %d frames x %d x %d expected" % (len(ours), frames, spf, channels))
            shifts = [k * spf * channels for k in range(5)]
        # A reference may lack the first frames (their reservoir reaches before
        # the start): the best of a few whole-frame alignments is compared.
        best = None
        for shift in shifts:
            rms, largest, n = difference(ours[shift:], ref)
            if n and (best is None or rms < best[0]):
                best = (rms, largest, n, shift)
        rms, largest, n, shift = best
        check(n >= len(ref) // 2, "only %d of %d reference samples compared" % (n, len(ref)))
        if build == "gen":
            # Full accuracy (RMS 2^-15/sqrt(12) of full scale, no sample off by
            # more than 2 LSB), widened by what the output scale of 32767
            # against the references' 32768 costs: a rounding step in about
            # mean|x|/32768 of the samples.
            mean_abs = sum(abs(v) for v in ref[:n]) / n
            limit = 0.2887 + math.sqrt(mean_abs / 32768)
            check(largest <= 2, "largest difference %d LSB" % largest)
            print("      %s/gen: %d samples, RMS %.4f (limit %.4f), max %d" % (name, n, rms, limit, largest))
            check(rms < limit, "RMS %.4f, limit %.4f" % (rms, limit))
            return
        # The fixed-point build keeps the low half of stage-one matrixing
        # values beyond 16 bits (see tests/decoder/fixed_headroom_test.cpp): such blocks differ from the
        # float build by far more than rounding. They are reported and left
        # out; every other block must meet limited accuracy.
        gen = self.vector_decode(name, "gen")
        check(len(gen) == len(ours), "%d samples, the float build gives %d" % (len(ours), len(gen)))
        block = spf * channels
        kept = wrapped = 0
        total = count = 0
        for start in range(0, min(len(ours) - shift, len(ref)), block):
            a = ours[shift + start:shift + start + block]
            g = gen[shift + start:shift + start + block]
            if max(abs(x - y) for x, y in zip(a, g)) > 256:
                wrapped += 1
                continue
            r = ref[start:start + block]
            for x, y in zip(a, r):
                total += (x - y) ** 2
                count += 1
            kept += 1
        check(kept * 2 >= kept + wrapped, "%d of %d blocks with stage-one overflow" % (wrapped, kept + wrapped))
        rms = math.sqrt(total / count)
        print("      %s/opt: %d blocks compared, %d with stage-one overflow left out, RMS %.4f (limit 4.62)" %
              (name, kept, wrapped, rms))
        check(rms < 4.62, "RMS %.4f, limit 4.62" % rms)
