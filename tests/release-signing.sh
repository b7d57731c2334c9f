#!/usr/bin/env bash
# A signed release, as a maintainer with keys makes it, against the unsigned
# release UNSIGNED that ./make-release made of the same commit with the
# build's default settings (the release checks pass theirs):
#
#   tests/release-signing.sh UNSIGNED
#   tests/release-signing.sh --before-build    # the checks before a build only
#
# Throwaway keys, all in a scratch folder: an OpenPGP key without
# passphrase (its own GNUPGHOME), a test CA with a code-signing certificate
# in a .p12 with a password and the same key and certificate on a SoftHSM
# token with a PIN, and a time-stamp authority, served on the loopback
# address, with a certificate from the same CA. ./make-release --sign
# --authenticode --timestamp must then give: a SHA256SUMS.asc that gpg
# --verify passes, and fails on a changed SHA256SUMS; .exe that osslsigncode
# verify passes with the test CA, time stamp included, that changed bytes
# break, and that are the unsigned .exe exactly once the signature is
# removed, in .zip files of the unsigned ones' members, modes and times;
# every other file the unsigned release's bytes. ./make-release
# --authenticode-pkcs11, with the token, the same but for the time stamp
# and SHA256SUMS.asc, its signing time the commit's. Before that, with a
# wrong key id, an OpenPGP key that gpg lists but that cannot sign
# (expired, for encryption only, or behind a passphrase with no pinentry to
# ask for it), a wrong password or PIN, a certificate that is not for code
# signing or has expired, a time-stamp server that does not answer, and a
# time-stamp address that is not http:// or https:// or holds a space,
# make-release stops at once, saying so, and leaves no folder and no partial
# file behind: there the build's tools (cmake, dpkg-buildpackage) are fakes
# that fail, so a check missed fails fast, and a release whose build fails
# must leave nothing either. An option wins over its environment variable.
# osslsigncode, whenever make-release runs it, is a wrapper that records its
# arguments: the .p12's password and the token's PIN are never among them.
#
# Needs gpg (gnupg), osslsigncode, openssl, softhsm2-util (softhsm2),
# p11tool (gnutls-bin), libp11's engine (libengine-pkcs11-openssl), python3
# and unzip.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
(($# == 1)) || { echo "usage: tests/release-signing.sh UNSIGNED | --before-build" >&2; exit 2; }
before_build_only=false
if [[ $1 == --before-build ]]; then before_build_only=true; else unsigned=$(realpath -- "$1"); fi
scratch=$(mktemp -d)
tsa_pid=
cleanup() {
  if [[ -n $tsa_pid ]]; then kill "$tsa_pid" 2> /dev/null || true; fi
  gpgconf --kill gpg-agent 2> /dev/null || true
  GNUPGHOME=$scratch/gnupg-unusable gpgconf --kill gpg-agent 2> /dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# shellcheck source=cmake/release-common.sh
source cmake/release-common.sh
release_version "$repo" || fail "no release of this tree"
$before_build_only || [[ -f $unsigned/SHA256SUMS && ! -e $unsigned/SHA256SUMS.asc ]] ||
  fail "$unsigned is not an unsigned release"
# Every time stamp of the release is the commit's (SOURCE_DATE_EPOCH).
commit_time=$(git log -1 --format=%ct)

# Every setting of the environment that would sign or change the banner is
# the test's own.
unset "${!VALTHORNIQUEMAR_@}"

echo "== throwaway keys in $scratch"
export GNUPGHOME=$scratch/gnupg
mkdir -m 0700 "$GNUPGHOME"
gpg --batch --passphrase '' --quick-gen-key 'VALTHORNIQUEMAR release test <release-test@example.org>' \
  default sign 1d 2> "$scratch/gpg-log" || { cat "$scratch/gpg-log"; fail "gpg made no key"; }
# The fingerprint of the secret key of USER ID in gpg's GNUPGHOME.
fingerprint() {
  local key
  key=$(gpg --batch --with-colons --list-secret-keys -- "$1" 2> /dev/null | awk -F: '$1 == "fpr" { print $10; exit }')
  [[ $key =~ ^[0-9A-F]{40}$ ]] || fail "no fingerprint of the test key $1: $key"
  echo "$key"
}
key=$(fingerprint release-test@example.org)
# Keys that gpg lists but that cannot sign, in a GNUPGHOME of their own whose
# agent has no pinentry: one that expired in 2020, one for encryption only,
# one behind a passphrase.
unusable=$scratch/gnupg-unusable
mkdir -m 0700 "$unusable"
echo "pinentry-program $scratch/no-such-pinentry" > "$unusable/gpg-agent.conf"
{
  GNUPGHOME=$unusable gpg --batch --passphrase '' --faked-system-time 20200101T000000 \
    --quick-gen-key 'expired <expired@example.org>' default sign 1d
  GNUPGHOME=$unusable gpg --batch --passphrase '' --quick-gen-key 'encryption only <encrypt@example.org>' \
    rsa2048 encr 1d
  GNUPGHOME=$unusable gpg --batch --pinentry-mode loopback --passphrase 'a test passphrase' \
    --quick-gen-key 'passphrase <passphrase@example.org>' default sign 1d
} 2> "$scratch/gpg-log" || { cat "$scratch/gpg-log"; fail "gpg made no key that cannot sign"; }
# Nothing of the passphrase kept by the agent.
GNUPGHOME=$unusable gpgconf --kill gpg-agent
declare -A unusable_keys=()
for user in expired encrypt passphrase; do
  unusable_keys[$user]=$(GNUPGHOME=$unusable fingerprint "$user@example.org")
done

keys=$scratch/keys
mkdir "$keys"
# certificate NAME SUBJECT EXTENSIONS: NAME.key and NAME.pem, issued by the
# test CA.
certificate() {
  openssl req -newkey rsa:2048 -nodes -keyout "$keys/$1.key" -out "$keys/$1.csr" -subj "$2" 2> /dev/null
  printf '%b' "$3" > "$keys/$1.ext"
  openssl x509 -req -in "$keys/$1.csr" -CA "$keys/ca.pem" -CAkey "$keys/ca.key" -CAcreateserial \
    -days 2 -extfile "$keys/$1.ext" -out "$keys/$1.pem" 2> /dev/null
}
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$keys/ca.key" -out "$keys/ca.pem" -days 2 \
  -subj '/CN=VALTHORNIQUEMAR test CA' -addext 'basicConstraints=critical,CA:TRUE' \
  -addext 'keyUsage=critical,keyCertSign,cRLSign' 2> /dev/null
certificate code '/CN=VALTHORNIQUEMAR test code signing' \
  'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n'
certificate tsa '/CN=VALTHORNIQUEMAR test time stamps' \
  'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=critical,timeStamping\n'
certificate server '/CN=server.example.org' \
  'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n'
# A code-signing certificate that was valid for a day in 2020 (openssl ca
# takes the dates).
openssl req -newkey rsa:2048 -nodes -keyout "$keys/expired.key" -out "$keys/expired.csr" \
  -subj '/CN=VALTHORNIQUEMAR test code signing, expired' 2> /dev/null
cat > "$keys/ca.cnf" << EOF
[ca]
default_ca = test_ca
[test_ca]
database = $keys/ca-index
new_certs_dir = $keys
serial = $keys/ca-serial
default_md = sha256
policy = any_name
[any_name]
commonName = supplied
EOF
touch "$keys/ca-index"
echo 1000 > "$keys/ca-serial"
openssl ca -batch -notext -config "$keys/ca.cnf" -cert "$keys/ca.pem" -keyfile "$keys/ca.key" \
  -startdate 200101000000Z -enddate 200102000000Z -extfile "$keys/code.ext" \
  -in "$keys/expired.csr" -out "$keys/expired.pem" 2> "$scratch/ca-log" ||
  { cat "$scratch/ca-log"; fail "openssl ca made no expired certificate"; }
password='a test password'
for certificate in code server expired; do
  openssl pkcs12 -export -inkey "$keys/$certificate.key" -in "$keys/$certificate.pem" \
    -certfile "$keys/ca.pem" -out "$keys/$certificate.p12" -passout "pass:$password"
done

# The token: SoftHSM's, its files in the scratch folder, holding the
# code-signing key and certificate as the object "code".
export SOFTHSM2_CONF=$scratch/softhsm2.conf
mkdir "$scratch/tokens"
printf 'directories.tokendir = %s\nobjectstore.backend = file\nlog.level = ERROR\n' "$scratch/tokens" \
  > "$SOFTHSM2_CONF"
module=/usr/lib/softhsm/libsofthsm2.so
pin='pin-4321'
softhsm2-util --init-token --free --label release-test --pin "$pin" --so-pin 87654321 > /dev/null
openssl pkcs8 -topk8 -nocrypt -in "$keys/code.key" -out "$keys/code.p8"
for object in "--load-privkey=$keys/code.p8" "--load-certificate=$keys/code.pem"; do
  p11tool --provider "$module" --login --set-pin "$pin" --write --label code --id 01 "$object" \
    'pkcs11:token=release-test' > "$scratch/p11tool-log" 2>&1 ||
    { cat "$scratch/p11tool-log"; fail "p11tool could not write $object to the token"; }
done
token_key='pkcs11:token=release-test;object=code'

# The time-stamp authority: openssl ts answers each request that comes to
# 127.0.0.1 (tests/release-tsa.py).
cat > "$keys/tsa.cnf" << EOF
[tsa]
default_tsa = test_tsa
[test_tsa]
serial = $keys/tsa-serial
signer_cert = $keys/tsa.pem
certs = $keys/ca.pem
signer_key = $keys/tsa.key
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha256, sha384, sha512
accuracy = secs:1
ess_cert_id_chain = no
EOF
echo 01 > "$keys/tsa-serial"
python3 tests/release-tsa.py "$keys/tsa.cnf" "$scratch/tsa-port" 2> "$scratch/tsa-log" &
tsa_pid=$!
for _ in $(seq 600); do
  [[ -s $scratch/tsa-port ]] && break
  kill -0 "$tsa_pid" 2> /dev/null || { cat "$scratch/tsa-log"; fail "the time-stamp authority did not start"; }
  sleep 0.1
done
[[ -s $scratch/tsa-port ]] || fail "the time-stamp authority did not start within a minute"
timestamp=http://127.0.0.1:$(< "$scratch/tsa-port")/

# osslsigncode as make-release runs it: a wrapper, first on PATH, that
# records each run's arguments, one a line, then runs it.
wrapper=$scratch/osslsigncode-wrapper
mkdir "$wrapper"
printf '#!/bin/sh\n{ echo "-- osslsigncode"; printf "%%s\\n" "$@"; } >> %q\nexec %q "$@"\n' \
  "$scratch/osslsigncode-arguments" "$(command -v osslsigncode)" > "$wrapper/osslsigncode"
chmod +x "$wrapper/osslsigncode"
export PATH=$wrapper:$PATH
# Fails unless osslsigncode signed COUNT times or more since the last call,
# never with the password or the PIN among its arguments.
#   signed_without_secrets COUNT WHAT
signed_without_secrets() {
  local arguments=$scratch/osslsigncode-arguments secret
  (($(grep -cx 'sign' "$arguments" 2> /dev/null) >= $1)) || fail "$2: osslsigncode did not sign $1 times"
  for secret in "$password" "$pin"; do
    ! grep -qF -- "$secret" "$arguments" ||
      fail "$2: the password or PIN on osslsigncode's command line: $(grep -F -- "$secret" "$arguments")"
  done
  rm -f "$arguments"
}

echo "== make-release stops at once on a key that does not sign, and leaves nothing behind"
parent=$scratch/releases
mkdir "$parent"
# The build's tools, should it start: they fail at once.
no_build=$scratch/no-build
mkdir "$no_build"
for tool in cmake dpkg-buildpackage; do
  printf '#!/bin/sh\necho "%s: a fake that fails, in place of the build" >&2\nexit 1\n' "$tool" > "$no_build/$tool"
  chmod +x "$no_build/$tool"
done
# stops MESSAGE [VARIABLE=VALUE…] -- ARGUMENT…: make-release with those
# settings and arguments, and the fake build tools, fails, saying MESSAGE,
# and leaves parent empty.
stops() {
  local message=$1 settings=()
  shift
  while [[ $1 != -- ]]; do settings+=("$1"); shift; done
  shift
  if env PATH="$no_build:$PATH" "${settings[@]}" ./make-release "$@" "$parent/release" > "$scratch/out" 2>&1; then
    fail "make-release $* made a release"
  fi
  grep -qF -- "$message" "$scratch/out" || { cat "$scratch/out"; fail "make-release $* did not say: $message"; }
  [[ -z $(ls -A "$parent") ]] || fail "make-release $* left: $(ls -A "$parent")"
  echo "make-release $*: $(head -n 3 "$scratch/out")"
}
# A build that fails (its tools the fakes): nothing left beside the folder.
stops "make-release: web_page failed:" --
stops "gpg has no secret key 0123456789ABCDEF" -- --sign 0123456789ABCDEF
for user in expired encrypt passphrase; do
  stops "gpg cannot sign with the key ${unusable_keys[$user]}" GNUPGHOME="$unusable" -- \
    --sign "${unusable_keys[$user]}"
done
stops "has expired" VALTHORNIQUEMAR_AUTHENTICODE_PASSWORD="$password" -- --authenticode "$keys/expired.p12"
for address in "ftp://127.0.0.1:${timestamp##*:}" "${timestamp}here and there" "$timestamp "; do
  stops "the time-stamp server is an http:// or https:// address, not $address" \
    VALTHORNIQUEMAR_AUTHENTICODE_PASSWORD="$password" -- --authenticode "$keys/code.p12" --timestamp "$address"
  stops "the time-stamp server is an http:// or https:// address, not $address" \
    VALTHORNIQUEMAR_AUTHENTICODE_PASSWORD="$password" VALTHORNIQUEMAR_TIMESTAMP="$address" -- \
    --authenticode "$keys/code.p12"
done
stops "does not open with the password in VALTHORNIQUEMAR_AUTHENTICODE_PASSWORD" \
  VALTHORNIQUEMAR_AUTHENTICODE_PASSWORD="not $password" -- --authenticode "$keys/code.p12"
stops "does not open with the password" -- --authenticode "$keys/code.p12"
stops "is not one for code signing" VALTHORNIQUEMAR_AUTHENTICODE_PASSWORD="$password" -- \
  --authenticode "$keys/server.p12"
stops "osslsigncode cannot sign with the key given" VALTHORNIQUEMAR_AUTHENTICODE_PASSWORD="$password" -- \
  --authenticode "$keys/code.p12" --timestamp "http://127.0.0.1:1/"
stops "osslsigncode cannot sign with the key given" VALTHORNIQUEMAR_AUTHENTICODE_PKCS11_MODULE="$module" \
  VALTHORNIQUEMAR_AUTHENTICODE_PASSWORD=1234 -- --authenticode-pkcs11 "$token_key"
stops "osslsigncode cannot sign with the key given" VALTHORNIQUEMAR_AUTHENTICODE_PKCS11_MODULE="$module" \
  VALTHORNIQUEMAR_AUTHENTICODE_PASSWORD="$pin" -- --authenticode-pkcs11 'pkcs11:token=release-test;object=other'
stops "--timestamp" -- --timestamp "$timestamp"
stops "not both" -- --authenticode "$keys/code.p12" --authenticode-pkcs11 'pkcs11:object=code'
# An option wins over its environment variable: a wrong key in the
# environment, the right one as the option, passes the key checks (and
# stops at the folder that holds another file).
mkdir "$scratch/occupied"
touch "$scratch/occupied/notes.txt"
for settings in "--sign|VALTHORNIQUEMAR_SIGN_KEY|0123456789ABCDEF|$key|" \
  "--authenticode|VALTHORNIQUEMAR_AUTHENTICODE|$keys/server.p12|$keys/code.p12|$password" \
  "--authenticode-pkcs11|VALTHORNIQUEMAR_AUTHENTICODE_PKCS11|pkcs11:token=release-test;object=other|$token_key|$pin"; do
  IFS="|" read -r option variable wrong right secret <<<"$settings"
  env "$variable=$wrong" VALTHORNIQUEMAR_AUTHENTICODE_PASSWORD="$secret" \
    VALTHORNIQUEMAR_AUTHENTICODE_PKCS11_MODULE="$module" \
    ./make-release "$option" "$right" "$scratch/occupied" > "$scratch/out" 2>&1 || true
  grep -qF 'holds other files' "$scratch/out" ||
    { cat "$scratch/out"; fail "$variable set in the environment wins over $option"; }
done
echo "an option wins over its environment variable (--sign, --authenticode, --authenticode-pkcs11)"
signed_without_secrets 2 "make-release's trial signatures"
echo "osslsigncode's trial signatures: neither the password nor the PIN on its command line"
if $before_build_only; then
  echo "Signing checks before a build passed."
  exit 0
fi

echo "== a signed release"
signed=$parent/signed
VALTHORNIQUEMAR_AUTHENTICODE_PASSWORD=$password ./make-release --sign "$key" \
  --authenticode "$keys/code.p12" --timestamp "$timestamp" "$signed" ||
  fail "make-release made no signed release"
signed_without_secrets 3 "the signed release"
diff <({ find "$unsigned" -type f -printf '%f\n'; echo SHA256SUMS.asc; } | sort) \
  <(find "$signed" -type f -printf '%f\n' | sort) ||
  fail "the signed release holds other files than the unsigned one and SHA256SUMS.asc"
(cd "$signed" && sha256sum --check --quiet SHA256SUMS) || fail "the signed release's SHA256SUMS does not match"
gpg --batch --verify "$signed/SHA256SUMS.asc" "$signed/SHA256SUMS" 2> "$scratch/verify" ||
  { cat "$scratch/verify"; fail "gpg --verify does not pass SHA256SUMS.asc"; }
grep -qF "$key" "$scratch/verify" || fail "SHA256SUMS.asc is not signed with the test key"
head -n 1 "$signed/SHA256SUMS.asc" | grep -qx -- '-----BEGIN PGP SIGNATURE-----' ||
  fail "SHA256SUMS.asc is not an ASCII-armoured detached signature"
sed '1s/^./0/' "$signed/SHA256SUMS" > "$scratch/SHA256SUMS"
cmp -s "$scratch/SHA256SUMS" "$signed/SHA256SUMS" && sed -i '1s/^./1/' "$scratch/SHA256SUMS"
! gpg --batch --verify "$signed/SHA256SUMS.asc" "$scratch/SHA256SUMS" 2> /dev/null ||
  fail "gpg --verify passes a changed SHA256SUMS"
echo "SHA256SUMS.asc: gpg --verify passes it, and fails it on a changed SHA256SUMS"

# A .zip's members as zipinfo lists them, sizes left out: mode, zip
# version, system, text or binary, method, time, name.
members() { zipinfo -T "$1" | awk 'NF == 8 && $1 ~ /^-/ { print $1, $2, $3, $5, $6, $7, $8 }'; }

# The signed release DIR against the unsigned one: every file but the two
# Windows .zip files and SHA256SUMS the same bytes; each .zip with the
# unsigned one's members, modes and times, its .exe passing osslsigncode
# verify with the test CA (and its time stamp, with TIME_STAMPED true), not
# with bytes changed, and the unsigned .exe once its signature is removed.
#   signed_like_unsigned DIR TIME_STAMPED
signed_like_unsigned() {
  local signed=$1 time_stamped=$2 file flavour zip folder text exe verify
  for file in "$unsigned"/*; do
    case ${file##*/} in
      "$name"-win64.zip | "$name"-win32.zip | SHA256SUMS) ;;
      *) cmp -s "$file" "$signed/${file##*/}" || fail "$signed: ${file##*/} differs from the unsigned release's" ;;
    esac
  done
  echo "${signed##*/}: every file but the two Windows .zip files and SHA256SUMS the unsigned release's bytes"
  verify=(osslsigncode verify -CAfile "$keys/ca.pem")
  if $time_stamped; then verify+=(-TSA-CAfile "$keys/ca.pem"); fi
  for flavour in win64 win32; do
    zip=$name-$flavour.zip
    diff <(members "$unsigned/$zip") <(members "$signed/$zip") ||
      fail "$signed/$zip: its members' names, modes or times differ from the unsigned .zip's"
    [[ -n $(members "$signed/$zip") ]] || fail "$signed/$zip: no members listed"
    folder=$name-$flavour
    for text in README.txt LICENSE.txt; do
      cmp -s <(unzip -p "$unsigned/$zip" "$folder/$text") <(unzip -p "$signed/$zip" "$folder/$text") ||
        fail "$signed/$zip: $text differs from the unsigned .zip's"
    done
    exe=$scratch/${signed##*/}-$flavour.exe
    unzip -p "$signed/$zip" "$folder/valthorniquemar.exe" > "$exe"
    unzip -p "$unsigned/$zip" "$folder/valthorniquemar.exe" > "$exe.unsigned"
    "${verify[@]}" -in "$exe" > "$scratch/verify" 2>&1 ||
      { cat "$scratch/verify"; fail "$signed/$zip: osslsigncode verify does not pass its .exe"; }
    if $time_stamped; then
      grep -q 'Timestamp Server Signature verification: ok' "$scratch/verify" ||
        { cat "$scratch/verify"; fail "$signed/$zip: its .exe has no time stamp from the test authority"; }
    else
      grep -qF "Signing time: $(date -u -d "@$commit_time" '+%b %e %H:%M:%S %Y GMT')" "$scratch/verify" ||
        { cat "$scratch/verify"; fail "$signed/$zip: its .exe's signing time is not the commit's"; }
    fi
    # Bytes of the program changed, in the middle of the file.
    cp "$exe" "$exe.changed"
    printf 'VALTHORNIQUEMAR' |
      dd of="$exe.changed" bs=1 seek=$(($(stat -c %s "$exe") / 2)) conv=notrunc status=none
    ! cmp -s "$exe" "$exe.changed" || fail "$signed/$zip: its .exe already holds the changed bytes"
    ! "${verify[@]}" -in "$exe.changed" > /dev/null 2>&1 ||
      fail "$signed/$zip: osslsigncode verify passes its .exe with bytes changed"
    osslsigncode remove-signature -in "$exe" -out "$exe.removed" > /dev/null
    cmp "$exe.removed" "$exe.unsigned" || fail "$signed/$zip: its .exe without the signature is not the unsigned .exe"
    echo "$zip: osslsigncode verify passes (test CA$($time_stamped && echo ", time stamp")), not with bytes" \
      "changed; without its signature the unsigned .exe; members as the unsigned .zip's"
  done
}
signed_like_unsigned "$signed" true

echo "== a release signed with the key on a token, no time stamp"
VALTHORNIQUEMAR_AUTHENTICODE_PKCS11_MODULE=$module VALTHORNIQUEMAR_AUTHENTICODE_PASSWORD=$pin \
  ./make-release --authenticode-pkcs11 "$token_key" "$parent/token" ||
  fail "make-release made no release signed with the token's key"
signed_without_secrets 3 "the release signed with the token's key"
diff <(find "$unsigned" -type f -printf '%f\n' | sort) <(find "$parent/token" -type f -printf '%f\n' | sort) ||
  fail "the release signed with the token's key holds other files than the unsigned one"
(cd "$parent/token" && sha256sum --check --quiet SHA256SUMS) || fail "$parent/token: SHA256SUMS does not match"
signed_like_unsigned "$parent/token" false
echo "Signed release checks passed."
