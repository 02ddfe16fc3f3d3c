// Catalogues for tests: real SQLite files made from the project's schema, and raw access to
// them that goes around the code under test.
#pragma once

#include <filesystem>
#include <string>

struct sqlite3;

namespace teste {

class BancoDeTeste {
public:
    // Opens an existing database file, or creates one from the schema when `cria` is true.
    explicit BancoDeTeste(const std::filesystem::path& arquivo, bool cria = true);
    ~BancoDeTeste();
    BancoDeTeste(const BancoDeTeste&) = delete;
    BancoDeTeste& operator=(const BancoDeTeste&) = delete;

    void executa(const std::string& sql);
    // The first column of the first row as text; "NULL" when it has no value, "" with no row.
    std::string valor(const std::string& sql);

    // Adds an entry; `texto` in UTF-8, "NULL" in it stands for no value.
    void entrada(const std::string& tabela, long offset, const std::string& tipo, int tamanho,
                 const std::string& texto);
    // Adds a settings record; -1 in a field stands for no value.
    void config(int banco1, int banco2, int banco3, int banco4, int preenc1, int preenc2,
                int geral1);

private:
    sqlite3* db_ = nullptr;
};

}  // namespace teste
