#!/usr/bin/env bash
# The booth's album-tool against albumd and a real FTP server on 127.0.0.1:
# sign-in, uploads into the default album and into a new album with a
# Chinese name and an album password, and the uploads looked up over HTTP by
# query code and by token (pages, photos, ZIP, the protected album).
#   e2e.sh ALBUMD ALBUM_TOOL
set -euo pipefail
albumd=${1:?albumd}
tool=${2:?album-tool}
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d /tmp/albumd-e2e.XXXXXX)
cleanup() {
  ALBUMD=$albumd bash "$here/tools/demo-album.sh" stop "$work/service" || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "e2e: $*" >&2; exit 1; }

ALBUMD=$albumd bash "$here/tools/demo-album.sh" start "$work/service" >/dev/null
ini=$work/service/album-settings.ini
get() { sed -n "s/^$1=//p" "$ini"; }
site=$(get site)
args=(--host 127.0.0.1 --port "$(get port)" --ftp-port "$(get ftpport)" --ftp-user "$(get ftpuser)"
      --ftp-password "$(get ftppassword)" --ftp-tls off)

# 16 photos: two registration requests.
mkdir -p "$work/photos"
/usr/bin/python3 - "$work/photos" <<'PY'
import struct, sys
def bmp(path, w, h, c):
    row = (w * 3 + 3) & ~3
    data = b''.join(bytes(c) * w + b'\0' * (row - w * 3) for _ in range(h))
    hdr = b'BM' + struct.pack('<IHHI', 54 + len(data), 0, 0, 54) + struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    open(path, 'wb').write(hdr + data)
for i in range(16):
    bmp(f'{sys.argv[1]}/261213@{i:04d}.bmp', 160, 120, (i * 15 % 256, 80, 255 - i * 15 % 256))
PY

"$tool" "${args[@]}" signin demo demo1234 >/dev/null || fail "sign-in refused"
if out=$("$tool" "${args[@]}" signin demo wrong 2>&1); then fail "a wrong password signed in"; fi
[[ $out == *密码错误* ]] || fail "wrong password message: $out"

code=$("$tool" "${args[@]}" upload demo demo1234 "$work/photos")
[[ $code =~ ^[0-9]{14}[0-9]+$ ]] || fail "query code: $code"
album=$("$tool" "${args[@]}" make-album demo demo1234 "毕业旅行" secret12 | cut -f1)
[[ $album =~ ^[0-9]+$ ]] || fail "new album: $album"
"$tool" "${args[@]}" albums demo demo1234 | grep -q $'\t毕业旅行$' || fail "the new album is not listed"
sleep 1 # a new query code (it holds the second)
code2=$("$tool" "${args[@]}" upload demo demo1234 "$work/photos" --album "$album")

# Every photo and its small copy reached the storage, once per upload.
n=$(find "$work/service/storage/demo" -name '*.jpg' | wc -l)
[[ $n -eq 64 ]] || fail "storage holds $n files, not 64"

link=$(curl -s -o /dev/null -w '%{redirect_url}' "$site/lookup?code=$code")
[[ $link == "$site/t/"* ]] || fail "lookup by code: $link"
page=$(curl -sf "$link")
tiles=$(grep -o '/small/[0-9]*\.jpg' <<<"$page" | wc -l)
[[ $tiles -eq 16 ]] || fail "the upload's page shows $tiles photos"
photo=$(grep -o '/t/[^"]*/full/[0-9]*\.jpg' <<<"$page" | head -n1)
[[ $(curl -s "$site$photo" | head -c 2 | od -An -tx1 | tr -d ' ') == ffd8 ]] || fail "full photo is not a JPEG"
curl -sf -o "$work/all.zip" "$link/all.zip"
[[ $(/usr/bin/python3 -c 'import sys, zipfile; print(len(zipfile.ZipFile(sys.argv[1]).namelist()))' "$work/all.zip") -eq 16 ]] \
  || fail "the ZIP does not hold 16 photos"

link2=$(curl -s -o /dev/null -w '%{redirect_url}' "$site/lookup?code=$code2")
curl -sf "$link2" | grep -q 'type="password"' || fail "the protected album does not ask for its password"
[[ $(curl -s -o /dev/null -w '%{http_code}' "$link2/all.zip") == 403 ]] || fail "ZIP of a protected album without password"
[[ $(curl -s -o /dev/null -w '%{http_code}' -X POST -d password=wrong "$link2") == 403 ]] || fail "wrong album password accepted"
curl -s -c "$work/cookies" -o /dev/null -X POST -d password=secret12 "$link2"
[[ $(curl -s -b "$work/cookies" "$link2" | grep -o '/small/[0-9]*\.jpg' | wc -l) -eq 16 ]] || fail "album password does not open the album"

"$albumd" list-uploads --config "$work/service/albumd.ini" | grep -q $'\t毕业旅行\t16\t' || fail "list-uploads"
echo "e2e: all checks passed"
