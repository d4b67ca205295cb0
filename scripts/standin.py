"""The benchmarks' one launcher of the SQL Server stand-in (tests/endpoint).

It listens on 127.0.0.1 only and writes its ODBC data sources into a folder of its own; env()
gives the environment in which the drivers find them. Stop it with stop().
"""
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ENDPOINT = os.path.join(ROOT, "tests", "endpoint")


class StandIn:
    def __init__(self, fixture, config, *switches):
        self.config = config
        self.process = subprocess.Popen(
            [sys.executable, os.path.join(ENDPOINT, "tds_endpoint.py"), "--fixture", fixture,
             "--odbc-config", config, "--ignore-stdin", *switches],
            stdout=subprocess.PIPE, stdin=subprocess.DEVNULL, text=True)
        if not self.process.stdout.readline().startswith("PORT "):
            self.stop()
            raise SystemExit("the stand-in did not start")

    def environment(self, **extra):
        return dict(os.environ, ODBCINI=os.path.join(self.config, "odbc.ini"), ODBCSYSINI=self.config, **extra)

    def stop(self):
        self.process.terminate()
        self.process.wait()
