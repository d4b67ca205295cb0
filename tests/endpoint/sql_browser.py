"""SQL Server Browser's answer on UDP 1434, for the instances of one test endpoint.

A client asks for one instance by name (CLNT_UCAST_INST) or for all (CLNT_BCAST_EX,
CLNT_UCAST_EX); the answer (SVR_RESP) is one text of "key;value;" pairs per instance, ending
in ";;". An instance the browser does not know gets no answer at all, as from SQL Server
Browser, so a client waits out its own timeout.

Port 1434 is the same for every endpoint on the machine: the browser binds it alone and, while
another test holds it, waits for it (tests that need an instance then run one after the other)."""

import errno
import socket
import struct
import threading
import time

import tds_protocol as tds

BROWSER_PORT = 1434
CLNT_BCAST_EX, CLNT_UCAST_EX, CLNT_UCAST_INST, SVR_RESP = 0x02, 0x03, 0x04, 0x05
VERSION = "16.0.1000.6"


def instance_text(server, instance, port):
    return (f"ServerName;{server};InstanceName;{instance};IsClustered;No;Version;{VERSION};"
            f"tcp;{port};;")


def answer(request, server, instances):
    """The reply to one datagram, or None. instances: {name: TCP port}."""
    if not request:
        return None
    kind = request[0]
    if kind in (CLNT_BCAST_EX, CLNT_UCAST_EX):
        text = "".join(instance_text(server, name, port) for name, port in instances.items())
    elif kind == CLNT_UCAST_INST:
        asked = request[1:].split(b"\0", 1)[0].decode("latin-1")
        found = [name for name in instances if name.upper() == asked.upper()]
        if not found:
            return None
        text = instance_text(server, found[0], instances[found[0]])
    else:
        return None
    data = text.encode("latin-1")
    return struct.pack("<BH", SVR_RESP, len(data)) + data


class Browser:
    """Answers on 127.0.0.1:1434 from a thread until closed."""

    def __init__(self, instances, wait_limit=300):
        self.instances = instances
        self.socket = bind_when_free(("127.0.0.1", BROWSER_PORT), wait_limit)
        self.socket.settimeout(0.2)  # a blocked receive would keep the port after close
        self.stopped = threading.Event()
        self.thread = threading.Thread(target=self.serve, daemon=True)
        self.thread.start()

    def serve(self):
        while not self.stopped.is_set():
            try:
                request, client = self.socket.recvfrom(2048)
            except socket.timeout:
                continue
            reply = answer(request, tds.SERVER_NAME, self.instances)
            if reply is not None:
                self.socket.sendto(reply, client)

    def close(self):
        self.stopped.set()
        self.thread.join()
        self.socket.close()


def bind_when_free(address, limit):
    deadline = time.monotonic() + limit
    while True:
        sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        try:
            sock.bind(address)
            return sock
        except OSError as failure:
            sock.close()
            if failure.errno != errno.EADDRINUSE or time.monotonic() > deadline:
                raise
            time.sleep(0.05)
