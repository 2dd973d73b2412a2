#pragma once
// Certificates made at test time for the TLS tests: an authority, a relay
// certificate it signed for 127.0.0.1, a client certificate it signed, and a
// self-signed relay certificate that no authority vouches for.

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
};

// Writes the files into the folder; false when OpenSSL fails.
bool CreaCertificadosPrueba(const std::filesystem::path& carpeta, CertificadosPrueba* salida);

// The SHA-256 fingerprint of a PEM certificate file, as "aa:bb:...".
std::string HuellaCertificado(const std::string& fichero_pem);

}  // namespace prueba
