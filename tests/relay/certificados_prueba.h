#pragma once
// Certificates made at test time for the TLS tests: an authority, a relay
// certificate it signed for 127.0.0.1, a client certificate it signed, a
// self-signed relay certificate that no authority vouches for, and relay
// certificates with faults a fingerprint does not mend.

#include <filesystem>
#include <string>

namespace prueba {

struct CertificadosPrueba {
  std::string ca;               // the authority's certificate (PEM)
  std::string rele_cert;        // signed by the authority, for 127.0.0.1
  std::string rele_clave;
  std::string ajeno_cert;       // self-signed, for 127.0.0.1
  std::string ajeno_clave;
  std::string otra_ip_cert;     // signed by the authority, for 10.9.8.7
  std::string otra_ip_clave;
  std::string cliente_cert;     // signed by the authority, for client authentication
  std::string cliente_clave;
  // Relay certificates for 127.0.0.1 with one fault each, or two:
  std::string caducado_cert;    // signed by the authority, expired yesterday
  std::string caducado_clave;
  std::string futuro_cert;      // signed by the authority, valid from tomorrow
  std::string futuro_clave;
  std::string firma_mala_cert;  // naming the authority as its issuer, signed by another key
  std::string firma_mala_clave;
  std::string ajeno_caducado_cert;  // self-signed, expired yesterday
  std::string ajeno_caducado_clave;
  std::string desconocida_cert;     // signed by an authority the line does not know
  std::string desconocida_clave;
  std::string desconocida_caducado_cert;  // the same, expired yesterday
  std::string desconocida_caducado_clave;
};

// Writes the files into the folder; false when OpenSSL fails.
bool CreaCertificadosPrueba(const std::filesystem::path& carpeta, CertificadosPrueba* salida);

// A self-signed certificate for 127.0.0.1 with an RSA key of that many bits
// (for servers that speak only static-RSA suites, or whose key is weak),
// written as cert and key; false when OpenSSL fails.
bool CreaCertificadoRsa(const std::string& cert, const std::string& clave, unsigned bits = 2048);

// The key of a PEM key file as PEM again, encrypted with the password;
// empty when OpenSSL fails.
std::string ClaveCifrada(const std::string& fichero_clave, const std::string& contrasena);

// The SHA-256 fingerprint of a PEM certificate file, as "aa:bb:...".
std::string HuellaCertificado(const std::string& fichero_pem);

}  // namespace prueba
