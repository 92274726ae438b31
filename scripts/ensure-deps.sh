#!/bin/sh
# Checks that the Debian packages the build needs are installed. As root it
# installs what is missing with apt-get; otherwise it prints the command.
set -e
PACKAGES="cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev libfreetype-dev libpng-dev zlib1g-dev libisal-dev libunistring-dev libcups2-dev ghostscript poppler-utils"
# The source faces of the shipped fonts (fonts/manifest): the tests of
# `vlsfont build` compile from them.
PACKAGES="$PACKAGES fonts-liberation2 fonts-dejavu-core fonts-dejavu-extra fonts-courier-prime fonts-kaushanscript fonts-dancingscript fonts-blankenburg fonts-crosextra-caladea fonts-crosextra-carlito fonts-inconsolata fonts-go fonts-noto-mono fonts-open-sans fonts-urw-base35"
[ -n "$VLS_EXTRA_PACKAGES" ] && PACKAGES="$PACKAGES $VLS_EXTRA_PACKAGES"
missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" = 0 ]; then
  echo "Installing:$missing"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
else
  echo "Missing packages:$missing" >&2
  echo "Run:  sudo apt-get install -y$missing" >&2
  exit 1
fi
