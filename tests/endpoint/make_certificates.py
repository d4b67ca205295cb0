#!/usr/bin/env python3
"""Makes, with openssl, a test CA and server certificates signed by it, into a folder:

    make_certificates.py DIR

ca.pem (the CA), and for each server certificate NAME.pem with its key NAME.key:
  server   for localhost and 127.0.0.1, valid now;
  wronghost for another host name only (wrong.example), valid now;
  expired  for localhost and 127.0.0.1, expired since yesterday.
other-ca.pem is a second CA that signed none of them."""

import os
import subprocess
import sys

SERVERS = {
    "server": ("DNS:localhost,IP:127.0.0.1", 30),
    "wronghost": ("DNS:wrong.example", 30),
    "expired": ("DNS:localhost,IP:127.0.0.1", -1),
}
KEY = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]


def openssl(*arguments, folder):
    subprocess.run(["openssl", *arguments], cwd=folder, check=True, capture_output=True)


def make_ca(folder, name, subject):
    openssl("req", "-x509", *KEY, "-keyout", f"{name}.key", "-out", f"{name}.pem", "-days", "30",
            "-subj", subject, "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign", folder=folder)


def make(folder):
    os.makedirs(folder, exist_ok=True)
    make_ca(folder, "ca", "/CN=Tolvane Test CA")
    make_ca(folder, "other-ca", "/CN=Tolvane Other CA")
    for serial, (name, (names, days)) in enumerate(SERVERS.items(), 2):
        openssl("req", *KEY, "-keyout", f"{name}.key", "-out", f"{name}.csr",
                "-subj", f"/CN={names.split(',')[0].split(':')[1]}", folder=folder)
        with open(os.path.join(folder, f"{name}.ext"), "w") as extensions:
            extensions.write(f"subjectAltName={names}\nextendedKeyUsage=serverAuth\n")
        # -days -1 ends the validity a day before it begins: expired since yesterday.
        openssl("x509", "-req", "-in", f"{name}.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                "-set_serial", str(serial), "-days", str(days),
                "-extfile", f"{name}.ext", "-out", f"{name}.pem", folder=folder)
    return {name: (os.path.join(folder, f"{name}.pem"), os.path.join(folder, f"{name}.key"))
            for name in SERVERS}


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    make(sys.argv[1])
