#!/usr/bin/python3
"""The soak report's judgement on made-up runs: what must pass and what must fail."""
import os
import random
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import soak_report  # noqa: E402


def run(minutes, leak_per_cycle=0.0, noise=0, step_at=None, mem_per_h=0.0, seed=1):
    """Samples every 10 s of a run whose cycles last 10 s, after 20 s of start-up."""
    rnd = random.Random(seed)
    rows = [dict(t_s=0.0, cycle=0.0, handles=300.0, gdi=0.0, user=0.0, private_bytes=40e6, threads=20.0)]
    for k in range(1, int(minutes * 6) + 1):
        t = 20.0 + 10 * k
        handles = 320 + leak_per_cycle * k + rnd.randint(-noise, noise)
        if step_at is not None and k >= step_at:
            handles += 1
        rows.append(dict(t_s=t, cycle=float(k), handles=float(handles), gdi=0.0, user=0.0,
                         private_bytes=60e6 + mem_per_h * 1048576 * t / 3600 + rnd.randint(0, 200000),
                         threads=24.0 + rnd.choice([0, 0, 1])))
    return rows


class Judge(unittest.TestCase):
    def failures(self, rows):
        return soak_report.judge(rows)[0]

    def test_flat_runs_pass_whatever_their_noise(self):
        # A short run and a long one, counts that wander a little but do not climb.
        for minutes, noise, seed in [(2.5, 0, 1), (2.5, 4, 2), (2.5, 4, 3), (30, 6, 4)]:
            self.assertEqual(self.failures(run(minutes, noise=noise, seed=seed)), [], (minutes, noise, seed))

    def test_a_leak_of_one_handle_per_cycle_fails_even_in_a_short_noisy_run(self):
        for minutes, noise in [(2.5, 0), (2.5, 2), (30, 6)]:
            self.assertIn("handles", self.failures(run(minutes, leak_per_cycle=1, noise=noise)))

    def test_a_single_step_is_no_trend(self):
        # A handle opened once (a thread that starts late) is not growth with the cycles.
        self.assertEqual(self.failures(run(2.5, step_at=8)), [])

    def test_memory_fails_only_past_its_limit(self):
        self.assertEqual(self.failures(run(30, mem_per_h=8)), [])
        self.assertIn("private bytes", self.failures(run(30, mem_per_h=64)))

    def test_counts_not_counted_are_reported_not_judged(self):
        lines = soak_report.judge(run(2.5))[1]
        self.assertTrue(any("GDI objects" in line and "not counted" in line for line in lines))

    def test_the_plot_is_a_png(self):
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "soak.png")
            soak_report.plot(run(2.5, noise=3), path)
            with open(path, "rb") as f:
                self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")


if __name__ == "__main__":
    unittest.main()
