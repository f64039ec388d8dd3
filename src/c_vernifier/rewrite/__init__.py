"""Batch rewriting: finding the files, planning the results, running the jobs, placing the results."""
