// Loaded after axe-core into a copy of a page: runs the accessibility check, measures the page
// and the colours of its bars, and writes what it found as JSON into an element of the page,
// which the browser's --dump-dom then prints.
(async () => {
  const saida = {};
  // Measured first, before anything is added to the page.
  saida.janela = window.innerWidth;
  saida.conteudo = document.documentElement.scrollWidth;

  // The colour an element shows: its own background, or its nearest painted ancestor's.
  const corVisivel = (elemento) => {
    for (let e = elemento; e; e = e.parentElement) {
      const cor = getComputedStyle(e).backgroundColor;
      const partes = cor.match(/[\d.]+/g).map(Number);
      if (partes.length < 4 || partes[3] > 0) return partes.slice(0, 3);
    }
    return [255, 255, 255];
  };
  const luminancia = ([r, g, b]) => {
    const canal = (v) => {
      v /= 255;
      return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
    };
    return 0.2126 * canal(r) + 0.7152 * canal(g) + 0.0722 * canal(b);
  };
  const contraste = (a, b) => {
    const [claro, escuro] = [luminancia(a), luminancia(b)].sort((x, y) => y - x);
    return (claro + 0.05) / (escuro + 0.05);
  };
  const barra = document.querySelector('.barra');
  if (barra) {
    const fundo = corVisivel(barra.parentElement);
    const contorno = getComputedStyle(barra).borderTopColor.match(/[\d.]+/g).map(Number);
    const partes = {};
    for (const nome of ['traduzido', 'longo', 'vazio'])
      partes[nome] = corVisivel(barra.querySelector('.' + nome));
    // Each part against the others and the page; the unpainted part is the page itself.
    const pares = [['traduzido', 'longo'], ['traduzido', 'vazio'], ['longo', 'vazio']];
    saida.contrastes = {};
    for (const [a, b] of pares) saida.contrastes[a + '/' + b] = contraste(partes[a], partes[b]);
    for (const nome of ['traduzido', 'longo'])
      saida.contrastes[nome + '/fundo'] = contraste(partes[nome], fundo);
    saida.contrastes['contorno/fundo'] = contraste(contorno.slice(0, 3), fundo);
  }

  try {
    const r = await axe.run(document, {resultTypes: ['violations']});
    saida.violacoes = r.violations.map((v) => ({
      regra: v.id,
      ajuda: v.help,
      onde: v.nodes.map((n) => n.target.join(' ')),
    }));
  } catch (erro) {
    saida.erro = String(erro);
  }
  const resultado = document.createElement('pre');
  resultado.id = 'resultado-da-verificacao';
  resultado.textContent = JSON.stringify(saida);
  document.body.appendChild(resultado);
})();
