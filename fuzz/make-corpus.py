#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/.

Run from anywhere; files already there (findings added by hand) are kept.
Uses only the standard library so it runs on a bare machine."""
import base64
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def put(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def wire(text, encoding="gbk"):
    raw = text.encode(encoding)
    return bytes(b ^ ((0x5C + 59 * i) & 0xFF) for i, b in enumerate(raw))


def pieces(*replies):
    """A session for album_session: each reply a list of pieces (wire
    bytes, at most 127 each), the quiet time after each reply."""
    out = b""
    for reply in replies:
        for piece in reply:
            assert 0 < len(piece) < 128
            out += bytes([len(piece)]) + piece
        out += b"\0"
    return out


def cut(data, *at):
    bounds = [0, *at, len(data)]
    return [data[a:b] for a, b in zip(bounds, bounds[1:]) if b > a]


def png(width, height, colour_type=6, depth=8, rows=None):
    channels = {0: 1, 2: 3, 4: 2, 6: 4}[colour_type]
    row_bytes = (width * channels * depth + 7) // 8
    if rows is None:
        rows = b"".join(b"\0" + bytes((x * 7 + y) & 0xFF for x in range(row_bytes)) for y in range(height))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    ihdr = struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 0)
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr)
    return out + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


def bmp(width, height, bits=24):
    row = ((width * bits // 8) + 3) & ~3
    body = bytes((i * 13) & 0xFF for i in range(row * height))
    header = b"BM" + struct.pack("<IHHI", 54 + len(body), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(body), 2835, 2835, 0, 0)
    return header + info + body


def key_byte(i):
    x = (i * 0x9E3779B1 + 0x5BD1E995) & 0xFFFFFFFF
    x ^= x >> 15
    x = (x * 0x2C1B3C6D) & 0xFFFFFFFF
    return (x >> 11) & 0xFF


def scramble_template(data):
    data = bytearray(data)
    if len(data) >= 97:
        for i in range(97):
            data[i] ^= key_byte(i)
    return bytes(data)


def saved_line(value, offset, digit=3):
    plain = str(digit) + "abcdefg"[: digit - 1] + value + "="
    plain += "q" * (31 - len(plain))
    return "".join(chr(ord(c) ^ (p + offset)) for p, c in enumerate(plain))


def main():
    # Album replies (wire form).
    put("album_reply", "signin", wire("666UserID=u1234:AlbumID=77:Counter=A1b2:"))
    put("album_reply", "entry", wire("600我的大头帖\t1234"))
    put("album_reply", "made", wire("640xxxxAlbumID=5678"))
    put("album_reply", "refused", wire("223"))
    put("album_reply", "short", wire("60"))
    put("album_reply", "token", wire("200 Token=Ab0-_xYz9Ab0-_xYz9Ab0-"))
    # Album sessions: replies in pieces.
    sign_in = wire("666UserID=u1234:AlbumID=77:Counter=A1b2:")
    put("album_session", "signin-pieces",
        pieces(cut(wire("Welcome"), 3), cut(sign_in, 1, 9, 30)))
    entry = wire("600我的大头帖\t1234")
    put("album_session", "entry-bytewise", pieces(cut(entry, *range(1, len(entry)))))
    put("album_session", "list",
        pieces([sign_in], cut(entry, 5), [wire("600旅行\t5")], [wire("601 end")], [wire("640xxxxAlbumID=9")]))
    # Over the limit: one piece of 127 bytes, then 127 more of it, six times.
    put("album_session", "endless", bytes([127]) + wire("600" + "x" * 124) + bytes([255]) * 6)
    put("album_session", "signin-no-quiet", bytes([len(sign_in)]) + sign_in + bytes([len(entry)]) + entry)
    # Album requests (wire form), each in the form the booth sends: a request
    # of an odd number of characters carries one space more.
    def request(normal, longer):
        return wire(longer if len(normal) % 2 else normal)
    put("album_request", "signin",
        request("Verify User=alice:Pass=secret", "Verify User=alice :Pass=secret"))
    photos = "a.jpg*a_s.jpg?b.jpg*b.jpg?"
    put("album_request", "register",
        request("PostF Check=202612130210121:UserID=1:AlbumID=5:Photo=alice\\" + photos,
                "PostF Check=202612130210121:UserID=1:AlbumID=5 :Photo=alice\\" + photos))
    put("album_request", "album", request("GetAlbum UserID=1", "GetAlbum  UserID=1"))
    put("album_request", "next", request("GetNextAlbum UserID=1", "GetNextAlbum  UserID=1"))
    put("album_request", "make",
        request("MakeAlbum UserID=1:Caption=婚礼:Pass=x", "MakeAlbum  UserID=1:Caption=婚礼:Pass=x"))
    put("album_request", "end", wire("END"))
    # A booth's bytes as the service reads them, in pieces.
    sign_in_req = request("Verify User=alice:Pass=secret", "Verify User=alice :Pass=secret")
    put("service_request", "signin-pieces", pieces(cut(sign_in_req, 2, 13)))
    put("service_request", "session", pieces(
        [sign_in_req], [wire("GetAlbum  UserID=1")], cut(wire("GetNextAlbum  UserID=1"), 4),
        [wire("MakeAlbum UserID=1:Caption=婚礼:Pass=x")],
        cut(request("PostF Check=202612130210121:UserID=1:AlbumID=5:Photo=alice\\" + photos,
                    "PostF Check=202612130210121:UserID=1:AlbumID=5 :Photo=alice\\" + photos), 60),
        [wire("END")]))
    put("service_request", "chinese-cut", pieces(cut(wire("MakeAlbum UserID=1:Caption=我的大头帖:Pass="), 31)))
    put("service_request", "over-limit", bytes([127]) + wire("Verify User=" + "a" * 115) + bytes([255]) * 2)
    put("service_request", "not-gbk", bytes([20]) + bytes(b ^ ((0x5C + 59 * i) & 0xFF) for i, b in enumerate(b"Verify User=\x80\xff:Pa")))
    # Web pages: method/address byte, then target, body and cookies, one a line.
    get, post = b"\x00", b"\x02"
    put("service_web", "home", get + b"/")
    put("service_web", "lookup", get + b"/lookup?code=202612130210121")
    put("service_web", "lookup-miss", b"\x04" + b"/lookup?code=%3Cscript%3E")
    put("service_web", "upload", get + b"/t/AAAAAAAAAAAAAAAAAAAAAA")
    put("service_web", "photo", get + b"/t/AAAAAAAAAAAAAAAAAAAAAA/small/1.jpg")
    put("service_web", "zip", get + b"/t/AAAAAAAAAAAAAAAAAAAAAA/all.zip")
    put("service_web", "locked", post + b"/t/BBBBBBBBBBBBBBBBBBBBBB\npassword=wrong\nalbum2=x")
    put("service_web", "locked-photo", get + b"/t/BBBBBBBBBBBBBBBBBBBBBB/full/3.jpg\n\nalbum2=abc; x=y")
    put("service_web", "register", post + "/register\nname=张三&password=abcd&password2=abce".encode())
    put("service_web", "register-form", get + b"/register")
    put("service_web", "version", get + b"/1.txt")
    put("service_web", "software", b"\x01" + b"/software/setup.exe")
    put("service_web", "traversal", get + b"/software/..%2F..%2Fsecret.txt")
    # Renovo's HTTP: raw answers to the version text, the signature and the
    # setup program, in that order.
    def http(status, body=b"", headers=()):
        head = "HTTP/1.1 %s\r\n" % status
        for h in headers:
            head += h + "\r\n"
        return head.encode() + b"\r\n" + body

    def answers(*parts):
        return b"\n%%\n".join(parts)

    version = http("200 OK", b"ver:1.3.0.0\r\n", ["Content-Length: 13"])
    # Well formed, made with the target's key id, but no valid signature.
    minisig = b"untrusted comment: signature\n" + base64.b64encode(b"ED" + bytes(range(1, 9)) + bytes(64)) \
        + b"\ntrusted comment: timestamp:1 file:setup_cn.exe\n" + base64.b64encode(bytes(range(64))) + b"\n"
    setup = b"#!/bin/sh\necho setup\n"
    put("renovo_http", "full", answers(version, http("200 OK", minisig, ["Content-Length: %d" % len(minisig)]),
                                       http("200 OK", setup, ["Content-Length: %d" % len(setup)])))
    put("renovo_http", "no-update", answers(http("200 OK", b"ver:1.2.0.5\r\n")))
    put("renovo_http", "redirect", answers(
        http("302 Found", headers=["Location: http://elsewhere.example/1.txt", "Content-Length: 0"]), version,
        http("301 Moved", headers=["Location: https://updates.example/x.minisig"])))
    put("renovo_http", "short-body", answers(version, http("200 OK", minisig),
                                             http("200 OK", setup, ["Content-Length: 99999999999"])))
    put("renovo_http", "chunked", answers(version, http("200 OK", minisig), http(
        "200 OK", b"5\r\n#!/bi\r\n0\r\n\r\n", ["Transfer-Encoding: chunked"])))
    put("renovo_http", "not-found", answers(http("404 Not Found", b"nothing", ["Content-Length: 7"])))
    put("renovo_http", "error-page", answers(version, http("200 OK", minisig),
                                             http("500 Oops", b"<html>", ["Content-Length: -5"])))
    # data/data.dat.
    filler = "".join(chr(34 + (i * 7) % 90) for i in range(31))
    lines = [filler] * 10
    lines[5] = saved_line("alice", 10)
    lines[7] = saved_line("secret", 8, 4)
    put("saved_account", "account", ("\r\n".join(lines) + "\r\n").encode("latin-1"))
    put("saved_account", "short", ("\r\n".join(lines[:7]) + "\r\n").encode("latin-1"))
    put("saved_account", "bare-lf", ("\n".join(lines) + "\n").encode("latin-1"))
    # Server settings, as stored (scrambled: char i XOR i mod 8).
    def scr(t):
        return "".join(chr(ord(c) ^ (i % 8)) for i, c in enumerate(t))
    put("server_config", "plain", scr("album.example.com 8000 booth pass"))
    put("server_config", "missing", scr("host"))
    put("server_config", "bad-port", scr("h 99999 u p extra"))
    put("server_config", "tls", "require")
    put("server_config", "site", "https://photos.example.com/booth/")
    # The operator's settings file.
    put("album_settings", "full", "[site]\nname=演示\n[album]\nhost=127.0.0.1\nport=4000\nftpuser=booth01\n"
        "ftppassword=changeme10\nftpport=2121\nftptls=require\n")
    put("album_settings", "quoted", '[album]\nhost="album.example"\nftppassword="a;b=c"\nport=0x10\nftptls=OFF\n')
    put("album_settings", "bad-ports", "[album]\nport=99999\nftpport=-1\n[album]\nport=80\n")
    put("album_settings", "escapes", "[album]\nftpuser=u\\x4e2d\nftppassword=\\0\\t\n")
    # Pictures.
    put("image_load", "rgba.png", png(4, 3))
    put("image_load", "grey.png", png(3, 2, 0))
    put("image_load", "small.bmp", bmp(3, 2))
    put("image_load", "cut.png", png(4, 3)[:40])
    put("template", "rgba.png", scramble_template(png(8, 6)))
    put("template", "bmp", scramble_template(bmp(5, 4)))
    # Grab loaders: first byte picks the loader and frame format.
    put("grab_files", "fore-rgba", b"\x00" + png(6, 4))
    put("grab_files", "fore-rgb16", b"\x00" + png(2, 2, 6, 16))
    put("grab_files", "fore-grey", b"\x10" + png(4, 4, 0))
    put("grab_files", "background", b"\x01" + bmp(8, 6))
    put("grab_files", "mask", b"\x02" + bmp(8, 6))
    put("grab_files", "mask-short", b"\x16" + bmp(2, 2))
    put("grab_files", "taking", b"\x83" + bytes(range(256)) * 2)
    put("grab_files", "taking-unconnected", b"\x43" + bytes(range(40)))
    # Renovo's texts.
    put("renovo_text", "version", b"ver:1.0.0.81\r\nrest")
    put("renovo_text", "cmdline", "Kinfolio*1*0*80*http://www.example.com/software/setup_cn.exe")
    put("renovo_text", "gb18030", "版本1.2.3.4\r\n".encode("gb18030"))
    put("renovo_text", "address", "https://h/a/b%2F..%00x.exe")


if __name__ == "__main__":
    main()
