#!/bin/sh
# Installs what the art and sound generators need, from Debian's packages only.
set -e
if [ "$(id -u)" -ne 0 ]; then
    echo "run as root (or install: python3 python3-cairo python3-pil python3-numpy fonts-quicksand lame)" >&2
    exit 1
fi
apt-get update
apt-get install -y --no-install-recommends python3 python3-cairo python3-pil python3-numpy fonts-quicksand lame
