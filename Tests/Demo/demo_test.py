"""scripts/demo on this build: the dialog's choices become the printed booklet.

Runs the demo's work (its --inside step, already in a private /tmp) with this
build's pdehost, DeptPrinterPDE bundle and deptfilter, into a temporary
directory, and checks what it wrote.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE_DIR = os.environ["OXA_SOURCE_DIR"]
BUILD_DIR = os.environ["OXA_BUILD_DIR"]


class Demo(unittest.TestCase):
    def setUp(self):
        for program in ("PrintDialogHost/pdehost", "CUPSFilterProjectSources/deptfilter"):
            if not os.access(os.path.join(BUILD_DIR, program), os.X_OK):
                self.skipTest(program + " is not built")
        self.output = tempfile.mkdtemp(prefix="oxa-demo-test-", dir="/var/tmp")

    def tearDown(self):
        shutil.rmtree(self.output, ignore_errors=True)

    def test_dialog_choices_print_as_held_stitched_booklet_with_notice(self):
        result = subprocess.run([os.path.join(SOURCE_DIR, "scripts", "demo"), "--inside", "plain", BUILD_DIR],
                                env=dict(os.environ, OXA_DEMO_OUTPUT=self.output), capture_output=True, text=True,
                                timeout=150)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

        with open(os.path.join(self.output, "job-options.txt")) as options:
            options = options.read().split()
        for option in ["com.apple.print.PrintSettings.OxaQuorvellaLayout..n.=2", "StapleLocation=SaddlePortrait",
                       "com.apple.print.PrintSettings.OxaQuorvellaDestinationDelivery..n.=3",
                       "com.apple.print.PrintSettings.OxaQuorvellaDestinationPIN=4321"]:
            self.assertIn(option, options)

        with open(os.path.join(self.output, "printer-job.prn"), "rb") as job:
            job = job.read()
        header = job.partition(b"@PJL ENTER LANGUAGE=POSTSCRIPT\r\n")[0]
        for line in [b'@PJL JOB NAME="Annual Report"', b'@PJL SET USERNAME="jdoe"', b"@PJL SET HOLDTYPE=PRIVATE",
                     b"@PJL SET HOLDKEY=4321", b'@PJL SET EMAILSENDER="jdoe@example.com"',
                     b'@PJL SET EMAILMSG="The booklet is ready"']:
            self.assertIn(line + b"\r\n", header)
        self.assertIn(b"%%BeginFeature: *StapleLocation SaddlePortrait", job)
        self.assertIn(b"/Duplex true /Tumble true", job)

        # Six pages make a booklet of two sheets; every picture was written.
        written = sorted(os.listdir(self.output))
        self.assertEqual([name for name in written if name.startswith("side-")],
                         ["side-1.png", "side-2.png", "side-3.png", "side-4.png"])
        self.assertEqual(len([name for name in written if name.startswith("pane-")]), 4)
        with open(os.path.join(self.output, "report.txt")) as report:
            self.assertIn("4 sheet sides on 2 sheets", report.read())


if __name__ == "__main__":
    if os.environ.get("OXA_PRIVATE_TMP") != "1":
        print("demo test: needs a private /tmp (Tests/private-tmp)", file=sys.stderr)
        sys.exit(77)
    unittest.main(verbosity=2)
