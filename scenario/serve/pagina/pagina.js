// The preview page of `scenario serve`: draws the plan, the profiles and the
// diagnostics of the latest build, listens to the server's event stream and
// fetches the new state after each build, keeping zoom and pan.
'use strict';

const NS = 'http://www.w3.org/2000/svg';
const $ = (id) => document.getElementById(id);

let stato = null;         // the last state document
let immagine = null;      // the picture shown (stato.immagine)
let pianta = null;        // the plan thinned to the view: {numero, tratti, ...}
let vista = null;         // centre in plan metres and pixels per metre: {cx, cy, s}
let adattata = true;      // the view shows the whole track: the profiles show the whole route
let sequenza_pianta = 0;  // answers to older requests are dropped
let attesa_pianta = null;
let caricamento = null;   // the state fetch in progress
let ricarica = false;     // another build arrived while fetching
// Several services: the train whose build the page shows (its number), kept
// across builds and in the address's fragment across reloads.
let scelto = treno_dal_frammento();

// ---- Small helpers ----

function nodo(tipo, attributi, genitore, testo) {
  const n = document.createElementNS(NS, tipo);
  for (const [k, v] of Object.entries(attributi || {})) n.setAttribute(k, v);
  if (testo !== undefined) n.textContent = testo;
  if (genitore) genitore.appendChild(n);
  return n;
}

function html(tipo, classe, genitore, testo) {
  const n = document.createElement(tipo);
  if (classe) n.className = classe;
  if (testo !== undefined) n.textContent = testo;
  if (genitore) genitore.appendChild(n);
  return n;
}

function svuota(n) {
  while (n.firstChild) n.removeChild(n.firstChild);
}

function misura(svg) {
  const r = svg.getBoundingClientRect();
  return { l: Math.max(r.width, 100), h: Math.max(r.height, 60) };
}

function tondo(minimo) {
  const p = Math.pow(10, Math.floor(Math.log10(Math.max(minimo, 1e-9))));
  for (const m of [1, 2, 5, 10]) if (p * m >= minimo) return p * m;
  return p * 10;
}

// A kilometric count as the railway writes it: "12+400", "-0+350".
function testo_chilometro(metri) {
  const n = Math.round(Math.abs(metri));
  return (metri < 0 && n > 0 ? '-' : '') + Math.floor(n / 1000) + '+' + String(n % 1000).padStart(3, '0');
}

function mostra_messaggio(t) {
  const m = $('notizia');
  m.textContent = t;
  m.classList.remove('nascosto');
  clearTimeout(mostra_messaggio.timer);
  mostra_messaggio.timer = setTimeout(() => m.classList.add('nascosto'), 6000);
}

// ---- The view of the plan ----

function adatta() {
  if (!immagine || !immagine.estensione) return;
  const e = immagine.estensione;
  const { l, h } = misura($('pianta'));
  const margine = 40;
  const sx = (l - 2 * margine) / Math.max(e.x1 - e.x0, 1);
  const sy = (h - 2 * margine) / Math.max(e.y1 - e.y0, 1);
  vista = { cx: (e.x0 + e.x1) / 2, cy: (e.y0 + e.y1) / 2, s: Math.min(sx, sy) };
  adattata = true;
}

function trasforma() {
  const { l, h } = misura($('pianta'));
  return {
    l, h,
    px: (x) => l / 2 + (x - vista.cx) * vista.s,
    py: (y) => h / 2 - (y - vista.cy) * vista.s,
    mx: (px) => vista.cx + (px - l / 2) / vista.s,
    my: (py) => vista.cy - (py - h / 2) / vista.s,
  };
}

// The plan around the view (one view more on every side, so that a short pan
// finds it drawn), thinned to half a pixel.
function chiedi_pianta(subito) {
  clearTimeout(attesa_pianta);
  attesa_pianta = setTimeout(carica_pianta, subito ? 0 : 120);
}

async function carica_pianta() {
  if (!immagine || !vista) return;
  const t = trasforma();
  const numero = immagine.numero;
  const q = new URLSearchParams({
    x0: t.mx(-t.l), x1: t.mx(2 * t.l), y0: t.my(2 * t.h), y1: t.my(-t.h), tolleranza: 0.5 / vista.s,
  });
  if (con_treni()) q.set('treno', scelto);
  const mia = ++sequenza_pianta;
  try {
    const r = await fetch('pianta.json?' + q.toString(), { cache: 'no-store' });
    if (!r.ok) return;
    const p = await r.json();
    if (mia !== sequenza_pianta || !immagine || p.numero !== immagine.numero || numero !== immagine.numero) return;
    pianta = p;
    disegna();
  } catch (e) {
    // the server has gone: the stream's error says so
  }
}

// ---- Drawing ----

function disegna() {
  disegna_pianta();
  const intervallo = intervallo_profili();
  disegna_profilo($('velocita'), 'velocita', intervallo);
  disegna_profilo($('pendenza'), 'pendenza', intervallo);
  disegna_evidenza();
  disegna_tempo(intervallo);
  // The build shown once its plan is drawn too: what a test or a watcher waits for.
  if (immagine && (!immagine.estensione || (pianta && pianta.numero === immagine.numero)))
    document.body.dataset.mostrata = String(immagine.numero);
}

// The route positions the profiles show: the whole route when the plan is
// fitted, else the metres of the track inside the view.
function intervallo_profili() {
  if (!immagine) return [0, Math.max(1, ...(con_treni() ? stato.treni.map((t) => t.fine || 0) : []))];
  const fine = Math.max(immagine.riassunto.fine_celle, 1);
  if (adattata || !pianta || !vista) return [0, fine];
  const t = trasforma();
  let da = Infinity, a = -Infinity;
  for (const tr of pianta.tratti)
    for (let i = 0; i < tr.length; i += 3) {
      const x = t.px(tr[i + 1]), y = t.py(tr[i + 2]);
      if (x < 0 || x > t.l || y < 0 || y > t.h) continue;
      da = Math.min(da, tr[i]);
      a = Math.max(a, tr[i]);
    }
  if (!(a > da)) return [0, fine];
  const margine = (a - da) * 0.02;
  return [Math.max(0, da - margine), Math.min(fine, a + margine)];
}

function punti_svg(tr, t, da, a) {
  let s = '';
  for (let i = 0; i < tr.length; i += 3) {
    if (tr[i] < da || tr[i] > a) continue;
    s += t.px(tr[i + 1]).toFixed(1) + ',' + t.py(tr[i + 2]).toFixed(1) + ' ';
  }
  return s;
}

function disegna_pianta() {
  const svg = $('pianta');
  svuota(svg);
  const { l, h } = misura(svg);
  svg.setAttribute('viewBox', `0 0 ${l} ${h}`);
  if (!immagine || !immagine.estensione || !vista) {
    nodo('text', { x: 20, y: 40, class: 'vuoto' }, svg,
      immagine ? 'Questa costruzione non ha il tracciato: nessuna pianta.' :
        'Nessuna immagine: nessuna costruzione è ancora arrivata alla fine.');
    return;
  }
  const t = trasforma();
  const lunghezza = immagine.riassunto.lunghezza;
  const linee = nodo('g', {}, svg);
  for (const tr of (pianta && pianta.numero === immagine.numero ? pianta.tratti : [])) {
    nodo('polyline', { class: 'linea', points: punti_svg(tr, t, -Infinity, lunghezza) }, linee);
    nodo('polyline', { class: 'linea oltre', points: punti_svg(tr, t, lunghezza, Infinity) }, linee);
    for (const g of immagine.gallerie)
      for (const p of g.tratti) {
        const n = nodo('polyline', { class: 'linea galleria', points: punti_svg(tr, t, p[0], p[1]) }, linee);
        if (g.sorgente) aggancia_scheda(n, titolo_galleria(g, p), g);
      }
  }
  const simboli = nodo('g', {}, svg);
  const dentro = (p) => p && t.px(p[0]) > -20 && t.px(p[0]) < l + 20 && t.py(p[1]) > -20 && t.py(p[1]) < h + 20;
  for (const c of immagine.cartelli) {
    if (!dentro(c.punto)) continue;
    const n = nodo('rect', { class: 'simbolo cartello', x: t.px(c.punto[0]) - 4, y: t.py(c.punto[1]) - 4, width: 8, height: 8 }, simboli);
    aggancia_scheda(n, 'Cartello «' + c.testo + '»', c);
  }
  for (const r of immagine.rallentamenti) {
    if (!dentro(r.punto)) continue;
    const x = t.px(r.punto[0]), y = t.py(r.punto[1]);
    const n = nodo('path', { class: 'simbolo rallentamento', d: `M${x},${y - 8}L${x + 7},${y + 5}L${x - 7},${y + 5}Z` }, simboli);
    aggancia_scheda(n, `Rallentamento a ${r.velocita} km/h, da ${r.posizione} a ${r.fine} m`, r);
  }
  for (const s of immagine.segnali) {
    if (!dentro(s.punto)) continue;
    const n = nodo('circle', { class: 'simbolo segnale', cx: t.px(s.punto[0]), cy: t.py(s.punto[1]), r: 4 }, simboli);
    aggancia_scheda(n, titolo_segnale(s), s);
  }
  const nomi = nodo('g', {}, svg);
  const prese = [];
  for (const s of immagine.stazioni) {
    if (!dentro(s.punto)) continue;
    const x = t.px(s.punto[0]), y = t.py(s.punto[1]);
    const n = nodo('circle', { class: 'simbolo stazione' + (s.margine < 0 ? ' in_ritardo' : ''), cx: x, cy: y, r: 6 }, simboli);
    aggancia_scheda(n, 'Stazione ' + s.nome, s);
    posa_nome(nomi, prese, s.nome, x, y);
  }
  barra_scala(svg, l, h);
}

// A station name beside its mark, where it touches no name placed before it;
// where every place is taken, at the first one.
function posa_nome(g, prese, nome, x, y) {
  const larghezza = nome.length * 7.6 + 4, altezza = 14;
  const posti = [[10, -6], [10, 14], [-10 - larghezza, -6], [-10 - larghezza, 14], [-larghezza / 2, -14], [-larghezza / 2, 24]];
  let scelto = posti[0];
  for (const p of posti) {
    const b = { x0: x + p[0], y0: y + p[1] - altezza, x1: x + p[0] + larghezza, y1: y + p[1] };
    if (prese.every((q) => b.x1 < q.x0 || b.x0 > q.x1 || b.y1 < q.y0 || b.y0 > q.y1)) {
      scelto = p;
      prese.push(b);
      break;
    }
  }
  nodo('text', { class: 'nome_stazione', x: x + scelto[0], y: y + scelto[1] }, g, nome);
}

function barra_scala(svg, l, h) {
  const metri = tondo(120 / vista.s);
  const px = metri * vista.s;
  const x = 16, y = h - 16;
  nodo('path', { class: 'scala', d: `M${x},${y - 5}V${y}H${x + px}V${y - 5}`, fill: 'none' }, svg);
  nodo('text', { class: 'testo_scala', x: x + px + 6, y: y + 1 }, svg, metri >= 1000 ? (metri / 1000) + ' km' : metri + ' m');
}

// One profile: the step line of the build's cells over the route positions
// `intervallo`, the restrictions over the speed profile, a dashed line per
// station, and the kilometres of the count on the axis.
function disegna_profilo(svg, quale, intervallo) {
  svuota(svg);
  const { l, h } = misura(svg);
  svg.setAttribute('viewBox', `0 0 ${l} ${h}`);
  if (!immagine) return;
  const sinistra = 52, destra = 16, alto = 8, basso = 30;
  const [da, a] = intervallo;
  const px = (m) => sinistra + (m - da) / (a - da) * (l - sinistra - destra);
  const gradini = immagine[quale];
  let minimo = 0, massimo = quale === 'velocita' ? 20 : 0;
  for (const g of gradini) minimo = Math.min(minimo, g[2]), massimo = Math.max(massimo, g[2]);
  let cima, fondo, passo;
  if (quale === 'velocita') {
    cima = Math.ceil((massimo + 10) / 20) * 20;
    fondo = 0;
    passo = tondo(cima / 5);
  } else {
    passo = tondo(Math.max(massimo - minimo, 1) / 4);
    cima = Math.max(Math.ceil(massimo / passo) * passo, passo);
    fondo = Math.min(Math.floor(minimo / passo) * passo, -passo);
  }
  const py = (v) => alto + (cima - v) / (cima - fondo) * (h - alto - basso);
  const clip = 'taglio_' + quale;
  const defs = nodo('defs', {}, svg);
  nodo('rect', { x: sinistra, y: 0, width: l - sinistra - destra, height: h }, nodo('clipPath', { id: clip }, defs));
  for (let v = fondo; v <= cima + 1e-9; v += passo) {
    nodo('line', { class: v === 0 ? 'griglia zero' : 'griglia', x1: sinistra, x2: l - destra, y1: py(v), y2: py(v) }, svg);
    nodo('text', { class: 'asse', x: sinistra - 6, y: py(v) + 4, 'text-anchor': 'end' }, svg, String(Math.round(v * 100) / 100));
  }
  const g = nodo('g', { 'clip-path': `url(#${clip})` }, svg);
  asse_chilometri(svg, g, px, da, a, alto, h - basso);
  const fine_percorso = immagine.riassunto.lunghezza;
  if (fine_percorso < a)
    nodo('rect', { class: 'fuori_percorso', x: px(Math.max(fine_percorso, da)), y: alto, width: Math.max(0, px(a) - px(Math.max(fine_percorso, da))), height: h - alto - basso }, g);
  if (gradini.length) {
    let d = `M${px(gradini[0][0]).toFixed(1)},${py(gradini[0][2]).toFixed(1)}`;
    for (const s of gradini) d += `V${py(s[2]).toFixed(1)}H${px(s[1]).toFixed(1)}`;
    const zero = py(Math.max(fondo, Math.min(0, cima)));
    nodo('path', { class: 'area', d: d + `V${zero}H${px(gradini[0][0])}Z` }, g);
    nodo('path', { class: 'gradini', d }, g);
  }
  if (quale === 'velocita')
    for (const r of immagine.rallentamenti_celle)
      nodo('rect', { class: 'rallentamento_profilo', x: px(r[0]), y: py(r[2]), width: Math.max(px(r[1]) - px(r[0]), 2), height: Math.max(py(0) - py(r[2]), 0) }, g);
  for (const s of immagine.stazioni)
    nodo('line', { class: 'linea_stazione', x1: px(s.posizione), x2: px(s.posizione), y1: alto, y2: h - basso }, g);
  nodo('rect', { class: 'cornice', x: sinistra, y: alto, width: l - sinistra - destra, height: h - alto - basso }, svg);
  completa_profilo(svg, quale, g, px, py, da, a, alto, h - basso);
}

// Marks of the kilometric count: every multiple of a round step within each
// stretch of one reference, and the start of a stretch off the step.
function asse_chilometri(svg, g, px, da, a, alto, basso) {
  const tratti = immagine.tratti_chilometrici;
  const larghezza = px(a) - px(da);
  const passo = tondo((a - da) / Math.max(larghezza / 80, 1));
  let ultima = -Infinity;
  for (let i = 0; i < tratti.length; ++i) {
    const inizio = i === 0 ? -Infinity : tratti[i][0];
    const fine = i + 1 < tratti.length ? tratti[i + 1][0] : Infinity;
    const lo = Math.max(inizio, da), hi = Math.min(fine, a);
    if (hi < lo) continue;
    const valore = tratti[i][1];
    const marche = [];
    if (i > 0 && inizio >= da && (inizio + valore) % passo !== 0) marche.push([inizio, true]);
    for (let k = Math.ceil((lo + valore) / passo) * passo; k - valore <= hi; k += passo) marche.push([k - valore, false]);
    for (const [m, rottura] of marche) {
      const x = px(m);
      nodo('line', { class: rottura ? 'tacca rottura' : 'tacca', x1: x, x2: x, y1: alto, y2: basso + 4 }, g);
      if (x - ultima < 64) continue;
      ultima = x;
      nodo('text', { class: 'asse', x, y: basso + 16, 'text-anchor': 'middle' }, svg, testo_chilometro(m + valore));
    }
  }
}

// ---- Hover: the record and its source line ----

function aggancia_scheda(n, titolo, elemento) {
  segna_record(n, elemento);
  n.addEventListener('mouseenter', (e) => mostra_scheda(titolo, elemento.sorgente, e));
  n.addEventListener('mousemove', (e) => sposta_scheda(e));
  n.addEventListener('mouseleave', () => $('scheda').classList.add('nascosto'));
}

function mostra_scheda(titolo, s, e) {
  const k = $('scheda');
  svuota(k);
  html('h3', '', k, titolo);
  html('div', 'luogo', k, `${s.file}:${s.riga}: ${s.record}`);
  html('pre', 'riga_sorgente', k, s.testo_riga);
  const tabella = html('table', '', k);
  const campi = immagine.forme[s.record] || [];
  s.valori.forEach((v, i) => {
    const c = campi[i] || { nome: 'campo ' + (i + 1), unita: '', significato: '' };
    const r = html('tr', '', tabella);
    html('td', 'nome_campo', r, c.nome);
    html('td', 'valore', r, String(v) + (c.unita ? ' ' + c.unita : ''));
    html('td', 'significato', r, c.significato);
  });
  k.classList.remove('nascosto');
  sposta_scheda(e);
}

function sposta_scheda(e) {
  const k = $('scheda');
  const r = k.getBoundingClientRect();
  let x = e.clientX + 16, y = e.clientY + 16;
  if (x + r.width > window.innerWidth) x = Math.max(0, e.clientX - 16 - r.width);
  if (y + r.height > window.innerHeight) y = Math.max(0, e.clientY - 16 - r.height);
  y = Math.max(y, sotto_la_testata());
  k.style.left = x + 'px';
  k.style.top = y + 'px';
}

// ---- The build: status, diagnostics, out-of-date picture ----

const parole_esito = {
  riuscita: 'riuscita',
  codice: 'codice di errore',
  fatale: 'fermata da un controllo fatale',
  guasto: 'non eseguita',
};

function mostra_costruzione(c, im) {
  const s = $('stato_costruzione');
  s.className = 'stato ' + c.esito + (conta_gravita(c, 'avviso') ? ' con_avvisi' : '');
  s.textContent = `Costruzione n. ${c.numero}` + (c.treno !== undefined ? `, treno ${c.treno}` : '') + ': ' + testo_esito(c);
  $('conteggio').textContent = c.conteggio ? '(' + c.conteggio + ')' : '';
  if (im) {
    $('titolo').textContent = `Anteprima: ${im.riassunto.linea}, treno ${im.riassunto.treno}`;
    document.title = `${im.riassunto.linea} ${im.riassunto.treno}: anteprima`;
  } else if (c.treno !== undefined) {
    $('titolo').textContent = `Anteprima: treno ${c.treno}`;
    document.title = `${c.treno}: anteprima`;
  }
  const a = $('avviso_superata');
  const superata = !!(im && im.superata) || (!im && c.esito !== 'riuscita' && c.esito !== 'codice');
  document.body.classList.toggle('superata', superata);
  a.classList.toggle('nascosto', !superata);
  a.textContent = im ? `La costruzione n. ${c.numero} non ha prodotto un'immagine (${parola_esito(c)}): ` +
    `quella sotto è della costruzione n. ${im.numero} e non è aggiornata.` :
    `La costruzione n. ${c.numero} non ha prodotto un'immagine (${parola_esito(c)}).`;
  $('scarica').disabled = !im;
}

function riga_con_accento(genitore, testo_riga, colonna) {
  const p = html('pre', 'riga_sorgente', genitore, testo_riga + '\n');
  html('span', 'accento', p, ' '.repeat(Math.max(0, colonna - 1)) + '^');
}

function mostra_diagnostiche(lista) {
  const ul = $('diagnostiche');
  svuota(ul);
  if (!lista.length) {
    html('li', 'nessuna', ul, 'Nessuna diagnostica: nessun errore e nessun avviso.');
    return;
  }
  for (const d of lista) {
    const li = html('li', 'diagnostica ' + d.gravita, ul);
    if (d.file) diagnostica_all_editore(li, d);
    const testa = html('div', '', li);
    html('span', 'luogo', testa, d.file ? `${d.file}:${d.riga}:${d.colonna}: ` : '');
    html('span', 'gravita ' + d.gravita, testa, d.gravita + (d.codice ? ' ' + d.codice : '') + ': ');
    html('span', 'messaggio', testa, d.messaggio);
    if (d.testo_riga !== undefined) riga_con_accento(li, d.testo_riga, d.colonna);
    for (const n of d.note || []) {
      const nd = html('div', 'nota', li);
      html('span', 'luogo', nd, n.file ? `${n.file}:${n.riga}:${n.colonna}: ` : '');
      html('span', '', nd, 'nota: ' + n.messaggio);
      if (n.testo_riga !== undefined) riga_con_accento(nd, n.testo_riga, n.colonna);
    }
    aggancia_diagnostica(li, d);
  }
}

async function carica_stato() {
  if (caricamento) {
    ricarica = true;
    return caricamento;
  }
  caricamento = (async () => {
    do {
      ricarica = false;
      try {
        const r = await fetch('stato.json' + (scelto !== null ? '?treno=' + encodeURIComponent(scelto) : ''),
          { cache: 'no-store' });
        // A train no longer among those built: the first one's.
        if (r.status === 404 && scelto !== null) {
          scelto = null;
          ricarica = true;
          continue;
        }
        const d = await r.json();
        const nuova = d.immagine && (!immagine || immagine.numero !== d.immagine.numero);
        stato = d;
        immagine = d.immagine;
        mostra_costruzione(d.costruzione, d.immagine);
        mostra_diagnostiche(d.costruzione.diagnostiche);
        mostra_striscione(d.costruzione);
        mostra_legenda_treni();
        document.body.dataset.costruzione = String(d.costruzione.numero);
        if (immagine && !vista) adatta();
        if (nuova) {
          await carica_pianta();
        }
        disegna();
      } catch (e) {
        mostra_messaggio('Stato non ricevuto: ' + e);
      }
    } while (ricarica);
  })();
  await caricamento;
  caricamento = null;
}

// ---- What went wrong: the banner, the badge, a diagnostic's place ----

let record_evidenziato = null;  // the element a click on a diagnostic showed in the plan

function conta_gravita(c, gravita) {
  return (c.diagnostiche || []).filter((d) => d.gravita === gravita).length;
}

function plurale(n, uno, molti) {
  return n + ' ' + (n === 1 ? uno : molti);
}

// The outcome's words: a build that started and then failed did run.
function parola_esito(c) {
  if (c.esito === 'guasto' && c.avviata) return 'interrotta da un guasto';
  return parole_esito[c.esito];
}

// The badge: the outcome, the failure code, and the warnings counted.
function testo_esito(c) {
  let t = parola_esito(c) + (c.esito === 'codice' ? ' ' + c.codice_errore : '');
  const avvisi = conta_gravita(c, 'avviso');
  if (avvisi) t += (c.esito === 'riuscita' ? ' con ' : ', ') + plurale(avvisi, 'avviso', 'avvisi');
  return t;
}

// The banner at the top of the page for a build with errors or warnings:
// the counts, the first of them, and a link to the list.
function mostra_striscione(c) {
  const b = $('striscione');
  svuota(b);
  const errori = conta_gravita(c, 'errore'), avvisi = conta_gravita(c, 'avviso');
  b.classList.toggle('nascosto', errori + avvisi === 0);
  b.classList.toggle('con_errori', errori > 0);
  if (errori + avvisi === 0) return;
  const parti = [];
  if (errori) parti.push(plurale(errori, 'errore', 'errori'));
  if (avvisi) parti.push(plurale(avvisi, 'avviso', 'avvisi'));
  html('strong', '', b, `Costruzione n. ${c.numero}: ${parti.join(' e ')}. `);
  const primo = c.diagnostiche.find((d) => d.gravita === (errori ? 'errore' : 'avviso'));
  html('span', 'luogo', b, primo.file ? `${primo.file}:${primo.riga}:${primo.colonna}: ` : '');
  html('span', 'messaggio', b, primo.messaggio + ' ');
  const a = html('a', 'vai_elenco', b, 'Vai all\'elenco delle diagnostiche');
  a.href = '#riquadro_diagnostiche';
  a.addEventListener('click', (e) => {
    e.preventDefault();
    $('riquadro_diagnostiche').scrollIntoView({ block: 'start' });
  });
}

// The element of the picture whose source record is at the diagnostic's line.
function record_di(d) {
  if (!immagine || !d.file) return null;
  const base = (f) => f.split(/[\\/]/).pop();
  for (const quale of ['stazioni', 'segnali', 'rallentamenti', 'cartelli', 'gallerie'])
    for (const e of immagine[quale] || [])
      if (e.sorgente && e.sorgente.riga === d.riga && e.punto &&
          (e.sorgente.file === d.file || base(e.sorgente.file) === base(d.file))) return e;
  return null;
}

// A diagnostic on a record of the plan: a click centres the plan on it and
// rings it.
function aggancia_diagnostica(li, d) {
  if (!record_di(d)) return;
  li.addEventListener('click', (ev) => {
    const e = record_di(d);
    if (!e || !vista || ev.target.closest('a')) return;
    for (const x of document.querySelectorAll('#diagnostiche li.scelta')) x.classList.remove('scelta');
    li.classList.add('scelta');
    record_evidenziato = e;
    const { l, h } = misura($('pianta'));
    vista = { cx: e.punto[0], cy: e.punto[1], s: Math.max(vista.s, Math.min(l, h) / 3000) };
    adattata = false;
    disegna();
    chiedi_pianta(true);
    $('pianta').scrollIntoView({ block: 'center' });
    document.body.dataset.evidenziato = `${e.sorgente.file}:${e.sorgente.riga}`;
  });
  li.classList.add('con_posto');
  li.title = 'Fai clic per vedere il record nella pianta';
}

function disegna_evidenza() {
  const e = record_evidenziato;
  if (!e || !immagine || !vista || !immagine.estensione) return;
  // Only while the picture shown still has the record at that line.
  if (!record_di({ file: e.sorgente.file, riga: e.sorgente.riga })) return;
  const t = trasforma();
  nodo('circle', { class: 'evidenza', cx: t.px(e.punto[0]), cy: t.py(e.punto[1]), r: 14 }, $('pianta'));
}

// The title of a run of tunnel: the kind its cells have, and the one its
// record writes when the build changed it (a tunnel close after another).
function titolo_galleria(g, p) {
  const scritto = g.tipo > 10 ? g.tipo - 10 : g.tipo;
  return `Galleria di tipo ${p[2]}` + (scritto === p[2] ? '' : ` (scritto ${g.tipo})`) +
    `, da ${g.posizione} a ${g.fine} m`;
}

// The title of a signal: where the source puts it and the cell that holds it.
function titolo_segnale(s) {
  const scritta = s.sorgente && s.sorgente.valori.length ? s.sorgente.valori[0] : s.posizione;
  return scritta === s.posizione ? `Segnale a ${s.posizione} m` :
    `Segnale scritto a ${scritta} m, nella cella di ${s.posizione} m`;
}

// The top of the room the hover card may take: below the header and its buttons.
function sotto_la_testata() {
  return document.querySelector('header').getBoundingClientRect().bottom + 4;
}

// ---- The profiles' additions: station names, the fastest run, the values under the pointer ----

// The kilometric count at route position m.
function chilometro_di(m) {
  let valore = 0;
  for (const t of immagine.tratti_chilometrici || []) if (t[0] <= m) valore = t[1];
  return testo_chilometro(m + valore);
}

// The value of a run [[m, km/h, s], ...] at m, between its points: i = 1 the speed, 2 the time.
function valore_corsa(punti, m, i) {
  if (!punti || !punti.length) return null;
  let lo = 0, hi = punti.length - 1;
  if (m <= punti[0][0]) return punti[0][i];
  if (m >= punti[hi][0]) return punti[hi][i];
  while (hi - lo > 1) {
    const k = (lo + hi) >> 1;
    if (punti[k][0] <= m) lo = k; else hi = k;
  }
  const f = (m - punti[lo][0]) / Math.max(punti[hi][0] - punti[lo][0], 1e-9);
  return punti[lo][i] + f * (punti[hi][i] - punti[lo][i]);
}

function polilinea_corsa(g, punti, i, px, py, classe) {
  if (!punti || !punti.length) return;
  let d = '';
  for (const p of punti) d += px(p[0]).toFixed(1) + ',' + py(p[i]).toFixed(1) + ' ';
  nodo('polyline', { class: classe, points: d }, g);
}

function moto() {
  return immagine && immagine.moto && immagine.moto.analizzato ? immagine.moto : null;
}

// Station names along the top of a chart, skipping those that would touch
// the one before; the stations whose timetable slack is negative in red.
function nomi_stazioni_profilo(g, px, da, a, alto, basso) {
  let ultima = -Infinity;
  for (const s of immagine.stazioni) {
    if (s.posizione < da || s.posizione > a) continue;
    const x = px(s.posizione);
    if (s.margine < 0) nodo('line', { class: 'linea_stazione in_ritardo', x1: x, x2: x, y1: alto, y2: basso }, g);
    if (x < ultima + 4) continue;
    ultima = x + 3 + s.nome.length * 6.5;
    nodo('text', { class: 'nome_profilo' + (s.margine < 0 ? ' in_ritardo' : ''), x: x + 3, y: alto + 11 }, g, s.nome);
  }
}

function completa_profilo(svg, quale, g, px, py, da, a, alto, basso) {
  nomi_stazioni_profilo(g, px, da, a, alto, basso);
  const m = moto();
  if (quale === 'velocita' && m) {
    polilinea_corsa(g, m.senza_fermate, 1, px, py, 'corsa senza_fermate');
    polilinea_corsa(g, m.con_fermate, 1, px, py, 'corsa con_fermate');
  }
  const gradini = immagine[quale];
  const unita = quale === 'velocita' ? ' km/h' : ' ‰';
  aggancia_cursore(svg, px, da, a, alto, basso, (x) => {
    const r = [chilometro_di(x) + ' (' + Math.round(x) + ' m)'];
    const s = gradini.find((q) => q[0] <= x && x < q[1]);
    if (s) r.push((quale === 'velocita' ? 'limite ' : 'pendenza ') + Math.round(s[2] * 100) / 100 + unita);
    if (quale === 'velocita') {
      const ra = immagine.rallentamenti_celle.find((q) => q[0] <= x && x < q[1]);
      if (ra) r.push('rallentamento ' + ra[2] + ' km/h');
      if (m) r.push('corsa ' + Math.round(valore_corsa(m.con_fermate, x, 1)) + ' km/h');
    }
    return r;
  });
}

// The values at the pointer over a chart: a vertical line and a label with
// the lines `testi(m)` gives for route position m, and the station near it.
function aggancia_cursore(svg, px, da, a, alto, basso, testi) {
  const sinistra = px(da), destra = px(a);
  const cursore = nodo('g', { class: 'cursore nascosto' }, svg);
  const linea = nodo('line', { y1: alto, y2: basso }, cursore);
  const fondo = nodo('rect', { class: 'fondo_cursore', height: 0, width: 0 }, cursore);
  const testo = nodo('text', { class: 'testo_cursore' }, cursore);
  svg.onmousemove = (e) => {
    const r = svg.getBoundingClientRect();
    const x = e.clientX - r.left;
    if (x < sinistra || x > destra) {
      cursore.classList.add('nascosto');
      return;
    }
    const m = da + (x - sinistra) / (destra - sinistra) * (a - da);
    const righe = testi(m);
    const vicina = immagine && immagine.stazioni.find((s) => Math.abs(px(s.posizione) - x) < 5);
    if (vicina) righe.unshift(vicina.nome + (vicina.margine !== undefined ? ', margine ' + durata(vicina.margine) : ''));
    cursore.classList.remove('nascosto');
    linea.setAttribute('x1', x);
    linea.setAttribute('x2', x);
    svuota(testo);
    const verso = x > (sinistra + destra) / 2 ? -1 : 1;
    righe.forEach((t, i) => nodo('tspan', { x: x + 8 * verso, y: alto + 26 + i * 14 }, testo, t));
    testo.setAttribute('text-anchor', verso < 0 ? 'end' : 'start');
    const b = testo.getBBox();
    fondo.setAttribute('x', b.x - 3);
    fondo.setAttribute('y', b.y - 2);
    fondo.setAttribute('width', b.width + 6);
    fondo.setAttribute('height', b.height + 4);
  };
  svg.onmouseleave = () => cursore.classList.add('nascosto');
}

// "7:05", "-3:28": seconds as minutes and seconds.
function durata(secondi) {
  const s = Math.round(Math.abs(secondi));
  return (secondi < 0 && s > 0 ? '-' : '') + Math.floor(s / 60) + ':' + String(s % 60).padStart(2, '0');
}

// ---- The time-distance chart: the fastest runs and the timetable's points ----

function disegna_tempo(intervallo) {
  const svg = $('tempo');
  svuota(svg);
  svg.classList.toggle('con_treni', con_treni());
  // The train graph is of every train: it stays bright when the train shown has an out-of-date picture.
  svg.parentNode.classList.toggle('grafico_treni', con_treni());
  const { l, h } = misura(svg);
  svg.setAttribute('viewBox', `0 0 ${l} ${h}`);
  if (con_treni()) return disegna_grafico_treni(svg, l, h, intervallo);
  if (!immagine) return;
  const m = moto();
  if (!m) {
    nodo('text', { x: 20, y: 40, class: 'vuoto' }, svg, 'Nessuna corsa: ' +
      (immagine.moto ? immagine.moto.perche_no : 'la costruzione non ha le analisi del moto') + '.');
    return;
  }
  const sinistra = 52, destra = 16, alto = 8, basso = 30;
  const [da, a] = intervallo;
  const px = (x) => sinistra + (x - da) / (a - da) * (l - sinistra - destra);
  // The times of the stretch shown, run and timetable alike.
  let t0 = valore_corsa(m.con_fermate, da, 2), t1 = valore_corsa(m.con_fermate, a, 2);
  for (const p of m.orario)
    if (p.posizione >= da && p.posizione <= a) t0 = Math.min(t0, p.tempo), t1 = Math.max(t1, p.tempo);
  const py = asse_tempo(svg, l, h, { sinistra, destra, alto, basso }, t0, t1, false);
  const g = nodo('g', { 'clip-path': 'url(#taglio_tempo)' }, svg);
  asse_chilometri(svg, g, px, da, a, alto, h - basso);
  for (const s of immagine.stazioni)
    nodo('line', { class: 'linea_stazione', x1: px(s.posizione), x2: px(s.posizione), y1: alto, y2: h - basso }, g);
  nomi_stazioni_profilo(g, px, da, a, alto, h - basso);
  polilinea_corsa(g, m.senza_fermate, 2, px, py, 'corsa senza_fermate');
  polilinea_corsa(g, m.con_fermate, 2, px, py, 'corsa con_fermate');
  let d = '';
  for (const p of m.orario) d += px(p.posizione).toFixed(1) + ',' + py(p.tempo).toFixed(1) + ' ';
  nodo('polyline', { class: 'linea_orario', points: d }, g);
  for (const p of m.orario) {
    const c = nodo('circle', { class: 'punto_orario' + (p.margine < 0 ? ' in_ritardo' : ''), cx: px(p.posizione), cy: py(p.tempo), r: 4.5 }, g);
    nodo('title', {}, c, `${p.nome} ${p.orario}` + (p.margine === null ? '' : `: margine ${durata(p.margine)}`));
  }
  nodo('rect', { class: 'cornice', x: sinistra, y: alto, width: l - sinistra - destra, height: h - alto - basso }, svg);
  aggancia_cursore(svg, px, da, a, alto, h - basso, (x) => [
    chilometro_di(x) + ' (' + Math.round(x) + ' m)',
    'con le fermate ' + durata(valore_corsa(m.con_fermate, x, 2)),
    'senza fermate ' + durata(valore_corsa(m.senza_fermate, x, 2)),
  ]);
}

// The time axis of a time-distance chart from t0 to t1 seconds, with its
// grid, labels and the clip of its plot (#taglio_tempo); returns the y of a
// time. In minutes from the start, or on the clock in the steps a clock
// reads well: 1, 2, 5, 10, 15, 20, 30 minutes, 1, 2, 3, 6 hours.
function asse_tempo(svg, l, h, { sinistra, destra, alto, basso }, t0, t1, orologio) {
  const passi_orologio = [60, 120, 300, 600, 900, 1200, 1800, 3600, 7200, 10800, 21600];
  const passo = orologio ? (passi_orologio.find((p) => p >= (t1 - t0) / 5) || 21600) :
    tondo(Math.max(t1 - t0, 60) / 60 / 5) * 60;
  const fondo = Math.floor(t0 / passo) * passo, cima = Math.max(Math.ceil(t1 / passo) * passo, fondo + passo);
  const py = (t) => alto + (cima - t) / (cima - fondo) * (h - alto - basso);
  const defs = nodo('defs', {}, svg);
  nodo('rect', { x: sinistra, y: 0, width: l - sinistra - destra, height: h }, nodo('clipPath', { id: 'taglio_tempo' }, defs));
  for (let v = fondo; v <= cima + 1e-9; v += passo) {
    nodo('line', { class: 'griglia', x1: sinistra, x2: l - destra, y1: py(v), y2: py(v) }, svg);
    nodo('text', { class: 'asse', x: sinistra - 6, y: py(v) + 4, 'text-anchor': 'end' }, svg,
      orologio ? ora(v) : Math.round(v / 60) + ' min');
  }
  return py;
}

// ---- The train graph: several services over one line ----

// Each train its colour (a palette that colour-blind readers tell apart, dark
// enough on white) and its dash: with 7 colours and 4 dashes, 28 trains
// differ in both.
const colori_treni = ['#0072b2', '#d55e00', '#009e73', '#cc79a7', '#000000', '#e69f00', '#56b4e9'];
const tratti_treni = ['', '9 4', '2 3', '12 4 2 4'];

function con_treni() {
  return !!(stato && stato.treni);
}

function stile_treno(i) {
  return { colore: colori_treni[i % colori_treni.length], tratto: tratti_treni[i % tratti_treni.length] };
}

function treno_dal_frammento() {
  const m = /^#treno=(.+)$/.exec(location.hash);
  if (!m) return null;
  try {
    return decodeURIComponent(m[1]);
  } catch (e) {
    return null;
  }
}

// The train whose build the page shows: its state fetched, its plan drawn.
function scegli_treno(numero) {
  if (!con_treni() || numero === scelto) return;
  scelto = numero;
  history.replaceState(null, '', '#treno=' + encodeURIComponent(numero));
  record_evidenziato = null;
  carica_stato();
}

// A train that no build shows: stopped before its picture, or none kept.
function fallito(t) {
  return t.esito === 'fatale' || t.esito === 'guasto';
}

function esito_treno(t) {
  let e = parola_esito(t) + (t.esito === 'codice' ? ' ' + t.codice_errore : '');
  if (t.avvisi) e += (t.esito === 'riuscita' ? ' con ' : ', ') + plurale(t.avvisi, 'avviso', 'avvisi');
  if (t.immagine !== null && t.superata) e += '; corsa della costruzione n. ' + t.immagine;
  else if (!t.corsa && !fallito(t)) e += '; nessuna corsa';
  return e;
}

// The legend of the train graph: one entry per train, its line's colour and
// dash, its outcome; a click shows that train's build.
function mostra_legenda_treni() {
  const g = $('legenda_treni');
  svuota(g);
  g.classList.toggle('nascosto', !con_treni());
  $('titolo_tempo').textContent = con_treni() ?
    `Grafico dei treni (${orologio_comune() ? 'ora del giorno' : 'minuti dalla partenza'})` :
    'Tempo e spazio (minuti dalla partenza)';
  $('aiuto_treni').classList.toggle('nascosto', !con_treni());
  $('aiuto_tempo').classList.toggle('nascosto', con_treni());
  if (!con_treni()) return;
  scelto = stato.treno;
  document.body.dataset.treno = scelto;
  stato.treni.forEach((t, i) => {
    const b = html('button', 'voce_treno' + (fallito(t) ? ' fallito' : '') + (t.treno === scelto ? ' scelto' : ''), g);
    b.type = 'button';
    b.dataset.treno = t.treno;
    b.setAttribute('aria-pressed', String(t.treno === scelto));
    b.title = t.servizio + ': fai clic per vederne la costruzione';
    const { colore, tratto } = stile_treno(i);
    const c = nodo('svg', { class: 'campione', width: 30, height: 10, viewBox: '0 0 30 10', 'aria-hidden': 'true' }, b);
    if (fallito(t)) {
      nodo('path', { d: 'M9,1L21,9M21,1L9,9', stroke: '#c62828', 'stroke-width': 2 }, c);
    } else {
      nodo('line', { x1: 1, x2: 29, y1: 5, y2: 5, stroke: colore, 'stroke-width': 2.4, 'stroke-dasharray': tratto }, c);
    }
    html('span', 'numero_treno', b, 'treno ' + t.treno);
    html('span', 'esito_treno', b, esito_treno(t));
    b.addEventListener('click', () => scegli_treno(t.treno));
  });
}

// Whether every train with a run has its start on the clock: then the chart
// is a train graph in time of day, else each run from its own departure.
function orologio_comune() {
  const con_corsa = stato.treni.filter((t) => t.corsa);
  return con_corsa.length > 0 && con_corsa.every((t) => t.partenza !== null && t.partenza !== undefined);
}

// "6:05", "25:10" past midnight: seconds of the day as hours and minutes.
function ora(secondi) {
  const m = Math.round(secondi / 60);
  return Math.floor(m / 60) + ':' + String(((m % 60) + 60) % 60).padStart(2, '0');
}

// Every train's fastest run with the stops on one chart, each in its colour
// and dash, the train shown on top, thicker, with its run without the stops
// and its timetable's points; a click on a line shows that train's build.
function disegna_grafico_treni(svg, l, h, intervallo) {
  const orologio = orologio_comune();
  const corse = stato.treni.map((t, i) => ({ t, i, punti: t.corsa, scarto: orologio ? t.partenza : 0 }))
    .filter((c) => c.punti && c.punti.length);
  if (!corse.length) {
    nodo('text', { x: 20, y: 40, class: 'vuoto' }, svg, 'Nessuna corsa: nessun treno ha le analisi del moto.');
    return;
  }
  const sinistra = 52, destra = 16, alto = 8, basso = 30;
  const [da, a] = intervallo;
  const px = (x) => sinistra + (x - da) / (a - da) * (l - sinistra - destra);
  const m = moto();
  const proprio = corse.find((c) => c.t.treno === scelto);
  let t0 = Infinity, t1 = -Infinity;
  for (const c of corse) {
    t0 = Math.min(t0, valore_corsa(c.punti, da, 2) + c.scarto);
    t1 = Math.max(t1, valore_corsa(c.punti, a, 2) + c.scarto);
  }
  if (m && proprio)
    for (const p of m.orario)
      if (p.posizione >= da && p.posizione <= a) t0 = Math.min(t0, p.tempo + proprio.scarto), t1 = Math.max(t1, p.tempo + proprio.scarto);
  const py = asse_tempo(svg, l, h, { sinistra, destra, alto, basso }, t0, t1, orologio);
  const g = nodo('g', { 'clip-path': 'url(#taglio_tempo)' }, svg);
  if (immagine) {
    asse_chilometri(svg, g, px, da, a, alto, h - basso);
    for (const s of immagine.stazioni)
      nodo('line', { class: 'linea_stazione', x1: px(s.posizione), x2: px(s.posizione), y1: alto, y2: h - basso }, g);
    nomi_stazioni_profilo(g, px, da, a, alto, h - basso);
  } else {
    // No picture of the train shown: the route's metres, without its count.
    const passo_m = tondo((a - da) / Math.max((l - sinistra - destra) / 80, 1));
    for (let k = Math.ceil(da / passo_m) * passo_m; k <= a; k += passo_m) {
      nodo('line', { class: 'tacca', x1: px(k), x2: px(k), y1: alto, y2: h - basso + 4 }, g);
      nodo('text', { class: 'asse', x: px(k), y: h - basso + 16, 'text-anchor': 'middle' }, svg, testo_chilometro(k));
    }
  }
  const linea_di = (punti, scarto) => {
    let d = '';
    for (const p of punti) d += px(p[0]).toFixed(1) + ',' + py(p[2] + scarto).toFixed(1) + ' ';
    return d;
  };
  // The train shown last, on top of the others.
  const in_ordine = corse.filter((c) => c !== proprio).concat(proprio ? [proprio] : []);
  const nomi = [];
  for (const c of in_ordine) {
    const { colore, tratto } = stile_treno(c.i);
    const suo = c === proprio;
    if (suo && m)
      nodo('polyline', { class: 'corsa_treno senza_fermate', points: linea_di(m.senza_fermate, c.scarto), stroke: colore }, g);
    nodo('polyline', {
      class: 'corsa_treno' + (suo ? ' scelto' : '') + (c.t.superata ? ' superata' : ''),
      points: linea_di(c.punti, c.scarto), stroke: colore, 'stroke-dasharray': tratto, 'data-treno': c.t.treno,
    }, g);
    // A wide, unseen stroke to click on, with the train's number as its title.
    const presa = nodo('polyline', { class: 'presa_treno', points: linea_di(c.punti, c.scarto), 'data-treno': c.t.treno }, g);
    nodo('title', {}, presa, 'treno ' + c.t.treno);
    presa.addEventListener('click', () => scegli_treno(c.t.treno));
    // The train's number beside the end of its line within the view.
    const ultimo = c.punti.filter((p) => p[0] >= da && p[0] <= a).pop();
    if (ultimo) nomi.push({ x: px(ultimo[0]) - 4, y: py(ultimo[2] + c.scarto) - 5, colore, suo, treno: c.t.treno });
  }
  posa_nomi_treni(g, nomi, alto + 10);
  if (m && proprio) {
    for (const p of m.orario) {
      const c = nodo('circle', { class: 'punto_orario' + (p.margine < 0 ? ' in_ritardo' : ''), cx: px(p.posizione), cy: py(p.tempo + proprio.scarto), r: 4.5 }, g);
      nodo('title', {}, c, `${p.nome} ${p.orario}` + (p.margine === null ? '' : `: margine ${durata(p.margine)}`));
    }
  }
  nodo('rect', { class: 'cornice', x: sinistra, y: alto, width: l - sinistra - destra, height: h - alto - basso }, svg);
  aggancia_cursore(svg, px, da, a, alto, h - basso, (x) => [chilometro_o_metri(x)].concat(
    corse.map((c) => 'treno ' + c.t.treno + ' ' + (orologio ? ora(valore_corsa(c.punti, x, 2) + c.scarto) :
      durata(valore_corsa(c.punti, x, 2))))));
}

// The trains' numbers at the ends of their lines, moved apart upwards where
// two would touch (the lines' ends are close when the trains run close).
function posa_nomi_treni(g, nomi, cima) {
  const altezza = 12, presi = [];
  nomi.sort((p, q) => q.y - p.y);
  for (const n of nomi) {
    const largo = n.treno.length * 7 + 4;
    let y = n.y;
    for (let tocca = true; tocca && y > cima;) {
      tocca = false;
      for (const p of presi)
        if (Math.abs(p.y - y) < altezza && n.x - largo < p.x && p.x - p.largo < n.x) {
          y = p.y - altezza;
          tocca = true;
        }
    }
    presi.push({ x: n.x, y, largo });
  }
  nomi.forEach((n, i) => nodo('text', { class: 'nome_treno' + (n.suo ? ' scelto' : ''), x: n.x, y: presi[i].y, 'text-anchor': 'end', fill: n.colore }, g, n.treno));
}

// The kilometric count at m when the picture gives it, else the metres.
function chilometro_o_metri(x) {
  return (immagine ? chilometro_di(x) + ' (' : '') + Math.round(x) + ' m' + (immagine ? ')' : '');
}

// ---- Download ----

async function scarica() {
  if (!immagine) return;
  const numero = immagine.numero;
  const file = [];
  for (const f of immagine.riassunto.file) {
    const treno = con_treni() ? '&treno=' + encodeURIComponent(scelto) : '';
    const r = await fetch(`scarica?costruzione=${numero}&file=${f.quale}${treno}`, { cache: 'no-store' });
    if (!r.ok) {
      mostra_messaggio(r.status === 410 ? `È arrivata una nuova costruzione mentre scaricavi la n. ${numero}: riprova.` :
        'Scaricamento non riuscito: ' + (await r.text()));
      return;
    }
    file.push([f.nome, await r.blob()]);
  }
  for (const [nome, dati] of file) {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(dati);
    a.download = nome;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
  }
  mostra_messaggio(`Scaricati i ${file.length} file della costruzione n. ${numero}.`);
}

// ---- Zoom and pan ----

function prepara_comandi() {
  const svg = $('pianta');
  svg.addEventListener('wheel', (e) => {
    if (!vista) return;
    e.preventDefault();
    const r = svg.getBoundingClientRect();
    const t = trasforma();
    const mx = t.mx(e.clientX - r.left), my = t.my(e.clientY - r.top);
    const fattore = Math.exp(-e.deltaY * (e.deltaMode === 1 ? 0.05 : 0.0015));
    vista.s = Math.min(Math.max(vista.s * fattore, 1e-6), 200);
    vista.cx = mx - (e.clientX - r.left - t.l / 2) / vista.s;
    vista.cy = my + (e.clientY - r.top - t.h / 2) / vista.s;
    adattata = false;
    disegna();
    chiedi_pianta(false);
  }, { passive: false });
  let presa = null;
  svg.addEventListener('pointerdown', (e) => {
    if (!vista || e.button !== 0) return;
    presa = { x: e.clientX, y: e.clientY, cx: vista.cx, cy: vista.cy };
    svg.setPointerCapture(e.pointerId);
    svg.classList.add('trascina');
  });
  svg.addEventListener('pointermove', (e) => {
    if (!presa) return;
    vista.cx = presa.cx - (e.clientX - presa.x) / vista.s;
    vista.cy = presa.cy + (e.clientY - presa.y) / vista.s;
    adattata = false;
    disegna();
    chiedi_pianta(false);
  });
  const lascia = () => {
    presa = null;
    svg.classList.remove('trascina');
  };
  svg.addEventListener('pointerup', lascia);
  svg.addEventListener('pointercancel', lascia);
  $('adatta').addEventListener('click', () => {
    adatta();
    disegna();
    chiedi_pianta(true);
  });
  $('scarica').addEventListener('click', scarica);
  window.addEventListener('resize', () => {
    if (adattata) adatta();
    disegna();
    chiedi_pianta(false);
  });
}

// ---- Events from the server ----

function ascolta() {
  const fonte = new EventSource('eventi');
  ascolta_editore(fonte);
  fonte.addEventListener('costruzione', (e) => {
    $('collegamento').textContent = '';
    if (!stato || Number(e.data) !== stato.costruzione.numero) carica_stato();
  });
  fonte.addEventListener('open', () => { $('collegamento').textContent = ''; });
  fonte.addEventListener('error', () => {
    $('collegamento').textContent = 'collegamento con scenario serve interrotto: riprovo…';
  });
}

prepara_comandi();
carica_stato();
ascolta();
