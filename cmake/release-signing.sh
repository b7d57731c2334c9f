# shellcheck shell=bash
# The signatures of a release, for make-release (bash), which sources this
# file: its OpenPGP signature of SHA256SUMS (gpg) and the Authenticode
# signature of each .exe (osslsigncode), from the settings make-release was
# given (VALTHORNIQUEMAR_SIGN_KEY, VALTHORNIQUEMAR_AUTHENTICODE or
# VALTHORNIQUEMAR_AUTHENTICODE_PKCS11, VALTHORNIQUEMAR_TIMESTAMP,
# VALTHORNIQUEMAR_AUTHENTICODE_PASSWORD and
# VALTHORNIQUEMAR_AUTHENTICODE_PKCS11_MODULE; make-release's comment says
# what each is). A setting not given signs nothing.

signing_stop() {
  echo "make-release: $*" >&2
  exit 2
}

# Stops the release, saying why, unless each key given signs: checked before
# anything is built, by signing a few bytes with it.
check_signing_settings() {
  local variable
  for variable in VALTHORNIQUEMAR_SIGN_KEY VALTHORNIQUEMAR_AUTHENTICODE \
    VALTHORNIQUEMAR_AUTHENTICODE_PKCS11 VALTHORNIQUEMAR_TIMESTAMP; do
    if [[ -v $variable ]]; then
      [[ -n ${!variable} && ${!variable} != *[$'\t\r\n']* ]] ||
        signing_stop "$variable is empty or more than one line"
    fi
  done
  if [[ -v VALTHORNIQUEMAR_AUTHENTICODE && -v VALTHORNIQUEMAR_AUTHENTICODE_PKCS11 ]]; then
    signing_stop "the .exe are signed with one key: --authenticode or --authenticode-pkcs11, not both"
  fi
  if [[ -v VALTHORNIQUEMAR_TIMESTAMP ]]; then
    authenticode_signing ||
      signing_stop "a time-stamp server (--timestamp) countersigns an Authenticode signature: give --authenticode or --authenticode-pkcs11"
    [[ $VALTHORNIQUEMAR_TIMESTAMP =~ ^https?://[^[:space:]]+$ ]] ||
      signing_stop "the time-stamp server is an http:// or https:// address, not $VALTHORNIQUEMAR_TIMESTAMP"
  fi
  if [[ -v VALTHORNIQUEMAR_SIGN_KEY ]]; then check_openpgp_key; fi
  if authenticode_signing; then check_authenticode_key; fi
}

check_openpgp_key() {
  local key=$VALTHORNIQUEMAR_SIGN_KEY message
  command -v gpg > /dev/null || signing_stop "signing SHA256SUMS (--sign) needs gpg (Debian: gnupg)"
  gpg --batch --list-secret-keys -- "$key" > /dev/null 2>&1 ||
    signing_stop "gpg has no secret key $key to sign SHA256SUMS with (gpg --list-secret-keys lists those it has)"
  message=$(printf 'make-release\n' | gpg --local-user "$key" --armor --detach-sign 2>&1 > /dev/null) ||
    signing_stop "gpg cannot sign with the key $key: $message"
}

# Whether the .exe are to be signed.
authenticode_signing() {
  [[ -v VALTHORNIQUEMAR_AUTHENTICODE || -v VALTHORNIQUEMAR_AUTHENTICODE_PKCS11 ]]
}

check_authenticode_key() {
  local file certificate trial message
  command -v osslsigncode > /dev/null ||
    signing_stop "signing the .exe needs osslsigncode (Debian: osslsigncode)"
  if [[ -v VALTHORNIQUEMAR_AUTHENTICODE ]]; then
    command -v openssl > /dev/null || signing_stop "signing the .exe needs openssl (Debian: openssl)"
    file=$VALTHORNIQUEMAR_AUTHENTICODE
    [[ -f $file && -r $file ]] || signing_stop "no PKCS#12 file $file to sign the .exe with"
    # The tasks that sign run in the build's own folder.
    VALTHORNIQUEMAR_AUTHENTICODE=$(realpath -- "$file")
    certificate=$(authenticode_password openssl pkcs12 -in "$file" -nokeys -clcerts \
      -passin env:VALTHORNIQUEMAR_AUTHENTICODE_PASSWORD 2> /dev/null) ||
      signing_stop "$file does not open with the password in VALTHORNIQUEMAR_AUTHENTICODE_PASSWORD" \
        "(a wrong password, or not a PKCS#12 file)"
    openssl x509 -noout -checkend 0 <<<"$certificate" > /dev/null ||
      signing_stop "the certificate in $file has expired ($(openssl x509 -noout -enddate <<<"$certificate"))"
    openssl x509 -noout -ext extendedKeyUsage <<<"$certificate" 2> /dev/null | grep -q 'Code Signing' ||
      signing_stop "the certificate in $file is not one for code signing ($(openssl x509 -noout -subject <<<"$certificate"))"
  else
    [[ $VALTHORNIQUEMAR_AUTHENTICODE_PKCS11 == pkcs11:* ]] ||
      signing_stop "--authenticode-pkcs11 takes a PKCS#11 URI (pkcs11:…), not $VALTHORNIQUEMAR_AUTHENTICODE_PKCS11"
    if [[ ! -v VALTHORNIQUEMAR_AUTHENTICODE_PKCS11_MODULE ]]; then
      VALTHORNIQUEMAR_AUTHENTICODE_PKCS11_MODULE=/usr/lib/$(dpkg-architecture -qDEB_BUILD_MULTIARCH 2> /dev/null)/p11-kit-proxy.so
    fi
    [[ -f $VALTHORNIQUEMAR_AUTHENTICODE_PKCS11_MODULE ]] ||
      signing_stop "no PKCS#11 module $VALTHORNIQUEMAR_AUTHENTICODE_PKCS11_MODULE (set VALTHORNIQUEMAR_AUTHENTICODE_PKCS11_MODULE)"
  fi
  # A trial signature, of a one-line PowerShell script, with everything the
  # .exe are signed with: the key, its password or PIN, the certificate and
  # the time-stamp server.
  trial=$(mktemp -d)
  printf 'Write-Output "make-release"\r\n' > "$trial/trial.ps1"
  message=$(authenticode_sign_file "$trial/trial.ps1" "$trial/signed.ps1" 2>&1) || {
    rm -rf "$trial"
    signing_stop "osslsigncode cannot sign with the key given: $message"
  }
  rm -rf "$trial"
}

# COMMAND run with VALTHORNIQUEMAR_AUTHENTICODE_PASSWORD in its environment,
# empty when unset.
authenticode_password() {
  VALTHORNIQUEMAR_AUTHENTICODE_PASSWORD=${VALTHORNIQUEMAR_AUTHENTICODE_PASSWORD-} "$@"
}

# IN signed into OUT with the key given. The password goes through a pipe,
# never on a command line; the signing time is the commit's.
authenticode_sign_file() {
  local in=$1 out=$2 arguments=(-h sha256 -n VALTHORNIQUEMAR)
  if [[ -v VALTHORNIQUEMAR_AUTHENTICODE ]]; then
    arguments+=(-pkcs12 "$VALTHORNIQUEMAR_AUTHENTICODE")
  else
    arguments+=(-pkcs11module "$VALTHORNIQUEMAR_AUTHENTICODE_PKCS11_MODULE"
      -pkcs11cert "$VALTHORNIQUEMAR_AUTHENTICODE_PKCS11" -key "$VALTHORNIQUEMAR_AUTHENTICODE_PKCS11")
  fi
  if [[ -v VALTHORNIQUEMAR_TIMESTAMP ]]; then arguments+=(-ts "$VALTHORNIQUEMAR_TIMESTAMP"); fi
  arguments+=(-time "${SOURCE_DATE_EPOCH:-$(date +%s)}")
  if [[ -n ${VALTHORNIQUEMAR_AUTHENTICODE_PASSWORD-} ]]; then
    osslsigncode sign "${arguments[@]}" -readpass <(printf %s "$VALTHORNIQUEMAR_AUTHENTICODE_PASSWORD") \
      -in "$in" -out "$out"
  else
    osslsigncode sign "${arguments[@]}" -in "$in" -out "$out"
  fi
}

# The .exe EXE signed in place, its mode kept.
authenticode_sign() {
  local exe=$1
  authenticode_sign_file "$exe" "$exe.signed"
  chmod --reference="$exe" "$exe.signed"
  mv -- "$exe.signed" "$exe"
}

# SHA256SUMS signed: FILE.asc beside FILE, detached and ASCII-armoured.
openpgp_sign() {
  gpg --local-user "$VALTHORNIQUEMAR_SIGN_KEY" --armor --detach-sign --output "$1.asc" -- "$1"
  chmod 0644 "$1.asc"
}
