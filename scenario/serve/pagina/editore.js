// The page and the editor as one: a click on a record asks the server to
// show its line in the editor (with no editor, `scenario serve` alone, the
// page shows where it is and copies `file:riga`); the editor's cursor,
// announced on the event stream, lights its record and brings it into view.
// Loaded before pagina.js, whose helpers it calls once the page is ready.
'use strict';

let cursore_editore = null;  // {file, riga} of the editor's cursor, as the server told it
let presa_clic = null;       // where the pointer went down on the plan: a drag is no click

function stesso_record(n, c) {
  return c && n.dataset.file === c.file && Number(n.dataset.riga) === c.riga;
}

// The keys of the elements whose record is on the line of `c`: the server
// decides it ("righe" of the picture), the page only looks it up.
function chiavi_alla_riga(c) {
  const f = c && immagine && immagine.righe ? immagine.righe[c.file] : null;
  return (f && f[String(c.riga)]) || [];
}

function elemento_di(chiave) {
  const [quale, i] = chiave.split('/');
  return ((immagine && immagine[quale]) || [])[Number(i)] || null;
}

// Whether mark `n` stands for the record the cursor is on: a record's mark
// by its element's key, a diagnostic by its line.
function al_cursore(n, c) {
  return n.dataset.elemento ? chiavi_alla_riga(c).includes(n.dataset.elemento) : stesso_record(n, c);
}

// Called for each record's mark as it is drawn: the mark knows its element
// and its source line, and is lit when the cursor is on it.
function segna_record(n, e) {
  const s = e.sorgente;
  if (!s) return;
  n.dataset.file = s.file;
  n.dataset.riga = String(s.riga);
  n.dataset.elemento = e.chiave;
  n.classList.toggle('al_cursore', al_cursore(n, cursore_editore));
}

// Called for each diagnostic with a place.
function diagnostica_all_editore(li, d) {
  li.dataset.file = d.file;
  li.dataset.riga = String(d.riga);
  li.classList.add('cliccabile');
  li.addEventListener('click', () => vai_al_record(d.file, d.riga));
  li.classList.toggle('al_cursore', stesso_record(li, cursore_editore));
}

async function vai_al_record(file, riga) {
  const dove = `${file}:${riga}`;
  try {
    const r = await fetch('vai', {
      method: 'POST', cache: 'no-store', headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ file, riga }),
    });
    const d = r.ok ? await r.json() : { editore: false };
    document.body.dataset.clic = dove;
    if (d.editore) {
      mostra_messaggio(`Aperto nell'editor: ${dove}`);
      return;
    }
  } catch (e) {
    // no server: the place is still worth copying
  }
  let copiato = false;
  try {
    await navigator.clipboard.writeText(dove);
    copiato = true;
  } catch (e) {
    // a browser that does not let the page write the clipboard
  }
  mostra_messaggio(dove + (copiato ? ' (copiato negli appunti)' : ''));
}

// A click on a mark of the plan; the plan takes the pointer while dragging,
// so the mark is found under the pointer.
function prepara_editore() {
  const svg = $('pianta');
  svg.addEventListener('pointerdown', (e) => { presa_clic = { x: e.clientX, y: e.clientY }; });
  svg.addEventListener('click', (e) => {
    if (presa_clic && Math.hypot(e.clientX - presa_clic.x, e.clientY - presa_clic.y) > 4) return;
    const sotto = document.elementFromPoint(e.clientX, e.clientY);
    const n = sotto && sotto.closest('[data-riga]');
    if (n) vai_al_record(n.dataset.file, Number(n.dataset.riga));
  });
}

function ascolta_editore(fonte) {
  fonte.addEventListener('cursore', (e) => mostra_cursore(JSON.parse(e.data)));
}

function mostra_cursore(c) {
  cursore_editore = c;
  document.body.dataset.cursore = `${c.file}:${c.riga}`;
  const elementi = chiavi_alla_riga(c).map(elemento_di).filter((x) => x);
  document.body.dataset.elementi_cursore = elementi.map((x) => x.chiave).join(' ');
  // A record the build kept nothing of is not drawn: the page says so
  // rather than light nothing silently.
  const non_disegnato = elementi.find((x) => x.perche_no);
  if (non_disegnato) mostra_messaggio(`${c.file}:${c.riga}: ${non_disegnato.perche_no}`);
  let accesi = 0;
  for (const n of document.querySelectorAll('[data-riga]')) {
    const si = al_cursore(n, c);
    n.classList.toggle('al_cursore', si);
    if (si) ++accesi;
    if (si && n.tagName === 'LI') n.scrollIntoView({ block: 'nearest' });
  }
  // The zoom the author chose stays; the view moves only when the record is off screen.
  const x = elementi.find((e) => e.punto);
  if (x && x.punto && vista) {
    const t = trasforma();
    const px = t.px(x.punto[0]), py = t.py(x.punto[1]);
    if (px < 0 || px > t.l || py < 0 || py > t.h) {
      vista.cx = x.punto[0];
      vista.cy = x.punto[1];
      adattata = false;
      disegna();
      chiedi_pianta(true);
      accesi = document.querySelectorAll('#pianta .al_cursore').length;
    }
    $('pianta').scrollIntoView({ block: 'nearest' });
  }
  document.body.dataset.accesi = String(accesi);
}

document.addEventListener('DOMContentLoaded', prepara_editore);
