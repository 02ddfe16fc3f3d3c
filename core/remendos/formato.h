// One patch format, as the registry (registro.h) holds it: the names and the file endings and
// first bytes that tell its patches, and the work on them: made from two images, read, applied,
// described; and, for the formats that can, made from a pass's sectors or taken back off. Each
// format is one class of this kind in a file of its own (ppf.cpp, bps.cpp, xdelta.cpp), on the
// machinery of comum.h; remendos.h's functions pick the format and hand it the work.
//
// Needs: images opened by the caller (comum.h's Imagem) for making a patch; the names of the
// files otherwise. A format's Resumo leaves `formato` as it is: the caller, which knows the
// format's place in the registry, fills it in.
// Guarantees (every format): a patch or an image made into a file is written whole or not at
// all, and only where the rule of its arquivo::Destino allows (arquivo.h); an application checks
// the patch and the base before it writes anything; in place it is one pass over a
// funcoes::ArquivoIso of its own (comum.h's NoLugar), all or nothing, and never touches the
// program's image, funcoes::arqiso. On failure: funcoes::Erro with a message that says what is
// wrong, and nothing written.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "disco/arquivo.h"
#include "remendos/remendos.h"

namespace remendos {

class Imagem;  // comum.h
class FeitoDeSetores;
class Desfazivel;

class FormatoDeRemendo {
public:
    struct Identidade {
        std::string_view nome;     // in messages and in `remendo info`: "xdelta (VCDIFF)"
        std::string_view naLista;  // among the others in a list of formats: "xdelta"
        std::string_view palavra;  // what --formato takes: "xdelta"
        // The endings of its patches' names, in lower case, the usual one first.
        std::vector<std::string_view> terminacoes;
        std::string_view assinatura;  // the bytes every patch of it begins with
    };

    explicit FormatoDeRemendo(Identidade identidade) : identidade_(std::move(identidade)) {}
    virtual ~FormatoDeRemendo() = default;
    FormatoDeRemendo(const FormatoDeRemendo&) = delete;
    FormatoDeRemendo& operator=(const FormatoDeRemendo&) = delete;

    const Identidade& identidade() const { return identidade_; }

    // The patch from `original` to `modificada` into `saida`, where its rule allows.
    virtual Resumo cria(const Imagem& original, const Imagem& modificada,
                        const arquivo::Destino& saida, const OpcoesDeCriacao& opcoes) const = 0;
    // What the patch `remendo`, which begins with the format's bytes, holds, after checking
    // that it is whole.
    virtual Resumo le(const std::string& remendo) const = 0;
    // Applies `remendo` to `imagem`: into `saida`, where its rule allows (remendos::aplica
    // adds the image and the patch to the files it must not replace), or in place when there
    // is none.
    // With `somas`, the Resumo has the sums of the image before and of the result. The reads
    // of the images it makes tell `progresso` how far they have gone.
    virtual Resumo aplica(const std::string& imagem, const std::string& remendo,
                          const std::optional<arquivo::Destino>& saida, bool somas,
                          const Progresso& progresso) const = 0;

    // How much a patch holds, for the messages of remendo criar, aplicar and info: by default
    // its records and the bytes they write.
    virtual std::string contagem(const Resumo& resumo) const;
    // The lines `remendo info` shows after the format, the description and the content, each
    // with its newline: by default none.
    virtual std::string detalhes(const Resumo& resumo) const;

    // What only some formats can do: the format itself in that role, or nullptr.
    virtual const FeitoDeSetores* deSetores() const { return nullptr; }
    virtual const Desfazivel* desfazivel() const { return nullptr; }

private:
    Identidade identidade_;
};

// A format whose patch can be made from a pass's sectors alone, without the whole images.
class FeitoDeSetores {
public:
    // The patch of what a pass would write (funcoes::ArquivoIso::simulaGravacoes): `setores`,
    // by number, each as the pass left it, against `base` as it is; only those are read.
    virtual Resumo criaDeSetores(const Imagem& base,
                                 const std::map<std::int64_t, std::string>& setores,
                                 const arquivo::Destino& saida,
                                 const OpcoesDeCriacao& opcoes) const = 0;

protected:
    ~FeitoDeSetores() = default;
};

// A format whose patches can carry the bytes they replace, and so be taken back off.
class Desfazivel {
public:
    // Takes `remendo` back off `imagem`, in place; refused for a patch made without them.
    virtual Resumo desfaz(const std::string& imagem, const std::string& remendo, bool somas,
                          const Progresso& progresso) const = 0;

protected:
    ~Desfazivel() = default;
};

}  // namespace remendos
