"""A TCP peer for the end-to-end tests, on 127.0.0.1: it writes the port it
listens on into PORT_FILE, then for each connection either appends what it
receives to OUT_FILE ("collect") or resets the connection at once ("reset").
It ends after 120 s without a connection.

Usage: python3 tcp_peer.py collect|reset PORT_FILE [OUT_FILE]
"""
import socket
import struct
import sys

mode, port_file = sys.argv[1], sys.argv[2]
listener = socket.socket()
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("127.0.0.1", 0))
listener.listen(8)
with open(port_file, "w") as f:
    f.write(str(listener.getsockname()[1]))
listener.settimeout(120)
while True:
    try:
        conn, _ = listener.accept()
    except OSError:
        break
    if mode == "reset":
        conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    else:
        with open(sys.argv[3], "ab") as out:
            while True:
                data = conn.recv(65536)
                if not data:
                    break
                out.write(data)
    conn.close()
