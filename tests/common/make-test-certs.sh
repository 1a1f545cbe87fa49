#!/usr/bin/env bash
# Makes a throw-away certificate authority and server certificates for TLS tests in the folder
# given: ca.pem (trusted by the test), and key/certificate pairs
#   good-*.pem     for 127.0.0.1 and localhost, signed by the CA
#   expired-*.pem  the same names, validity over long ago
#   wronghost-*.pem  for falsch.example only
#   stranger-*.pem for 127.0.0.1, signed by a CA nobody trusts
set -euo pipefail
dir="$1"
cd "$dir"
days=3

makeCa() { # name subject
  openssl req -x509 -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.pem" -days "$days" -subj "/CN=$2" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
}

request() { # name
  openssl req -new -newkey rsa:2048 -nodes -keyout "$1-key.pem" -out "$1.csr" -subj "/CN=$1" 2>/dev/null
}

names() { # name alt-names
  printf 'basicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\nsubjectAltName=%s\n' "$2" > "$1.ext"
}

sign() { # name ca
  openssl x509 -req -in "$1.csr" -CA "$2.pem" -CAkey "$2.key" -CAcreateserial -out "$1-cert.pem" \
    -days "$days" -extfile "$1.ext" 2>/dev/null
}

makeCa ca "Velmora Test CA"
makeCa strangerca "Unbekannte Test-CA"

request good; names good "IP:127.0.0.1,DNS:localhost"; sign good ca
request wronghost; names wronghost "DNS:falsch.example"; sign wronghost ca
request stranger; names stranger "IP:127.0.0.1,DNS:localhost"; sign stranger strangerca

# A validity in the past needs the "ca" command and its small database.
request expired; names expired "IP:127.0.0.1,DNS:localhost"
: > index.txt
echo 01 > serial
cat > ca.cnf <<CNF
[ca]
default_ca = test
[test]
database = index.txt
new_certs_dir = .
serial = serial
default_md = sha256
policy = anything
[anything]
commonName = supplied
CNF
openssl ca -batch -config ca.cnf -cert ca.pem -keyfile ca.key -in expired.csr -out expired-cert.pem \
  -startdate 20200101000000Z -enddate 20200102000000Z -extfile expired.ext -notext 2>/dev/null
