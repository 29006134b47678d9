-- Neovim 0.7 with its own LSP client and headless Chromium on the preview of
-- `scenario lsp`, as an author uses them with doc/editor.md's configuration:
-- opens the example's line and service descriptions, starts the preview with
-- the guide's `:Anteprima`, opens the address the guide's handler hands to
-- the browser opener, and then:
--   a click on a signal on the page, with the line description in the window,
--   brings the service description up with the cursor on the signal's line;
--   a click on another signal, with lines of that description taken out and
--   not saved, moves the cursor to the signal's line in the editor's text and
--   keeps the change;
--   the cursor typed onto a station's line and left there (CursorHold, then
--   documentHighlight) lights that station, and nothing else, on the page,
--   and on the page reloaded while it rests there.
-- The browser is scenario/serve/browser_comandato.py, driven one command a
-- line. The script waits in a coroutine that yields to Neovim's main loop, so
-- that the server's requests, the typed keys and CursorHold all run as they
-- do for an author. Run by prova_anteprima_neovim.sh; exits 0 when every
-- check holds.
local cartella = os.getenv("SCENARIO_CARTELLA")
local guida = os.getenv("SCENARIO_GUIDA")
local browser = os.getenv("SCENARIO_BROWSER")
local aperti = os.getenv("SCENARIO_APERTI")
local linea = "Corvignasco_Tirlo_linea.txt"
local servizio = "Corvignasco_Tirlo_2604-.txt"
-- Each wait, in milliseconds: generous, for a busy machine.
local attesa = 90000

local lavoro, principale
local errori_browser = os.getenv("SCENARIO_ERRORI_BROWSER")
local risposte, parziale = {}, ""

local function chiudi_browser()
  local j = lavoro
  lavoro = nil
  if j then
    pcall(vim.fn.chanclose, j, "stdin")
    vim.fn.jobwait({ j }, 30000)
  end
end

local function fallisci(messaggio)
  io.stderr:write("FALLITO: " .. messaggio .. "\n")
  chiudi_browser()
  vim.cmd("cquit 1")
end

-- Resumes the test where it waits; a Lua error in it fails the test.
local function riprendi()
  local riuscita, errore = coroutine.resume(principale)
  if not riuscita then fallisci(tostring(errore)) end
end

-- Polls `condizione` until it gives a true value, yielding to the main loop
-- between polls; fails with `cosa` at the deadline.
local function attendi(condizione, cosa)
  local limite = vim.loop.hrtime() + attesa * 1e6
  while true do
    local v = condizione()
    if v then return v end
    if vim.loop.hrtime() > limite then fallisci("dopo " .. attesa / 1000 .. " s: " .. cosa()) end
    vim.defer_fn(riprendi, 50)
    coroutine.yield()
  end
end

-- The browser's next answer. Awaited without polling: the answer's arrival
-- resumes the test, and one timer ends the wait. Any event of the main loop
-- (a timer, a job's output) starts Neovim's count of `updatetime` again, and
-- CursorHold comes only after that much time with none.
local in_attesa
local function risposta_del_browser(cosa)
  if #risposte == 0 then
    local questa = {}
    in_attesa = questa
    vim.defer_fn(function()
      if in_attesa == questa then fallisci("dopo " .. attesa / 1000 .. " s il browser non risponde a " .. cosa) end
    end, attesa)
    coroutine.yield()
  end
  return table.remove(risposte, 1)
end

local function chiedi_al_browser(...)
  local comando = vim.inspect({ ... })
  if not lavoro then fallisci("il browser non c'è più per " .. comando) end
  vim.fn.chansend(lavoro, vim.fn.json_encode({ ... }) .. "\n")
  local r = risposta_del_browser(comando)
  if r.errore then fallisci("browser, " .. comando .. ": " .. r.errore) end
  return r.ok
end

-- Its standard error goes to a file, shown when the test fails.
local function avvia_browser()
  lavoro = vim.fn.jobstart({ "/bin/sh", "-c", 'exec /usr/bin/python3 "$0" 2>"$1"', browser, errori_browser }, {
    on_stdout = function(_, dati)
      dati[1] = parziale .. dati[1]
      parziale = table.remove(dati)
      for _, r in ipairs(dati) do
        if r ~= "" then table.insert(risposte, vim.fn.json_decode(r)) end
      end
      if in_attesa and #risposte > 0 then
        in_attesa = nil
        vim.schedule(riprendi)
      end
    end,
    -- A browser that ends by itself answers no more: the wait ends at once.
    on_exit = function(_, stato)
      if not lavoro then return end
      lavoro = nil
      table.insert(risposte, { errore = "il browser è terminato con lo stato " .. stato })
      if in_attesa then
        in_attesa = nil
        vim.schedule(riprendi)
      end
    end,
  })
  if lavoro <= 0 then fallisci("il browser non parte: " .. browser) end
end

-- The Lua block under "## Neovim" in the guide.
local function configurazione_della_guida()
  local qui = debug.getinfo(1, "S").source:sub(2):match("(.*/)") or "./"
  return dofile(qui .. "guida_neovim.lua")(guida, fallisci)
end

local function leggi(percorso)
  local f = io.open(percorso, "rb")
  if not f then return nil end
  local t = f:read("*a")
  f:close()
  return t
end

local function prova()
  vim.lsp.set_log_level(os.getenv("SCENARIO_LOG_LSP") or "error")
  -- The browser starts while the editor opens the sources.
  avvia_browser()
  vim.cmd("cd " .. vim.fn.fnameescape(cartella))
  local configura, errore = loadstring(configurazione_della_guida())
  if not configura then fallisci("la configurazione della guida: " .. errore) end
  configura()
  -- The page follows a cursor at rest after `updatetime`, which the guide leaves to the author.
  vim.o.updatetime = 200

  -- What the editor receives, noted before the guide's handlers (or Neovim's) act on it.
  local mostra = vim.lsp.handlers["window/showDocument"]
  if type(mostra) ~= "function" then fallisci("la guida non dà un gestore di window/showDocument") end
  local esterni, messaggi, diagnosticati, rifiuti = {}, {}, {}, {}
  vim.lsp.handlers["window/showDocument"] = function(err, result, ctx, config)
    if result and result.external then table.insert(esterni, result.uri) end
    return mostra(err, result, ctx, config)
  end
  local messaggio = vim.lsp.handlers["window/showMessage"]
  vim.lsp.handlers["window/showMessage"] = function(err, result, ctx, config)
    table.insert(messaggi, result.message)
    return messaggio(err, result, ctx, config)
  end
  local pubblica = vim.lsp.handlers["textDocument/publishDiagnostics"]
  vim.lsp.handlers["textDocument/publishDiagnostics"] = function(err, result, ctx, config)
    diagnosticati[result.uri] = true
    return pubblica(err, result, ctx, config)
  end
  local esegui = vim.lsp.handlers["workspace/executeCommand"]
  vim.lsp.handlers["workspace/executeCommand"] = function(err, result, ctx, config)
    if err then table.insert(rifiuti, err.message) end
    if esegui then return esegui(err, result, ctx, config) end
  end

  vim.cmd("edit " .. linea)
  local buf_linea = vim.api.nvim_get_current_buf()
  vim.cmd("edit " .. servizio)
  local buf_servizio = vim.api.nvim_get_current_buf()
  local uri_servizio = vim.uri_from_bufnr(buf_servizio)
  -- The server names each record by the path of the document's URI.
  local file_servizio = vim.uri_to_fname(uri_servizio)
  -- Both open on the server: it answers each opening with the diagnostics of the file.
  attendi(function()
    return diagnosticati[vim.uri_from_bufnr(buf_linea)] and diagnosticati[uri_servizio]
  end, function() return "il server non ha aperto entrambe le sorgenti: " .. vim.inspect(diagnosticati) end)

  -- The guide's command, in the service description; its handler hands the address to xdg-open.
  vim.cmd("Anteprima")
  local indirizzo = attendi(function()
    if #rifiuti > 0 or #messaggi > 0 then
      fallisci("nessun window/showDocument per la pagina; rifiuti: " .. vim.inspect(rifiuti) ..
        ", messaggi: " .. vim.inspect(messaggi))
    end
    return esterni[1]
  end, function() return "il server non chiede di aprire la pagina" end)
  if not indirizzo:match("^http://127%.0%.0%.1:%d+/%x+/$") then fallisci("indirizzo della pagina: " .. indirizzo) end
  attendi(function() return leggi(aperti) == indirizzo .. "\n" end,
    function() return "xdg-open ha ricevuto " .. vim.inspect(leggi(aperti)) .. " invece di " .. indirizzo end)

  local pronto = risposta_del_browser("l'avvio")
  if pronto.ok ~= "pronto" then fallisci("browser: " .. vim.inspect(pronto)) end
  chiedi_al_browser("apri", indirizzo)

  local function al_cursore(buf, riga)
    return vim.api.nvim_get_current_buf() == buf and vim.api.nvim_win_get_cursor(0)[1] == riga
  end
  local function dove()
    return vim.api.nvim_buf_get_name(0) .. ":" .. vim.api.nvim_win_get_cursor(0)[1]
  end

  -- (1) The line description in the window; a click on the signal of line 53
  -- brings up the service description on that line.
  vim.cmd("buffer " .. buf_linea)
  local riga = vim.api.nvim_buf_get_lines(buf_servizio, 52, 53, false)[1]
  if not riga:match("^segnale,    5200,") then fallisci("riga 53: " .. riga) end
  local notizia = chiedi_al_browser("clicca", "segnale", file_servizio, 53)
  if not notizia:find("Aperto nell'editor", 1, true) then fallisci("la pagina dice: " .. notizia) end
  attendi(function() return al_cursore(buf_servizio, 53) end,
    function() return "il clic sul segnale della riga 53 lascia il cursore in " .. dove() end)

  -- The same description changed and not saved: a speed limit taken out of
  -- [vel_limite], the lines below it one up. The page, rebuilt from the
  -- editor's text, puts the signal of line 69 on line 68; a click on it moves
  -- the cursor there, in that text, and keeps the change.
  riga = vim.api.nvim_buf_get_lines(buf_servizio, 23, 24, false)[1]
  if not riga:match("^velocita,%s+100100,") then fallisci("riga 24: " .. riga) end
  vim.api.nvim_buf_set_lines(buf_servizio, 23, 24, false, {})
  riga = vim.api.nvim_buf_get_lines(buf_servizio, 67, 68, false)[1]
  if not riga:match("^segnale,   44700,") then fallisci("riga 68: " .. riga) end
  chiedi_al_browser("clicca", "segnale", file_servizio, 68)
  attendi(function() return al_cursore(buf_servizio, 68) end,
    function() return "il clic sul segnale della riga 68 lascia il cursore in " .. dove() end)
  if not vim.bo[buf_servizio].modified or vim.api.nvim_buf_line_count(buf_servizio) ~= 92 then
    fallisci("il clic ha perso la modifica non salvata")
  end

  -- (2) The cursor typed onto SUSTRA's line and left there: the page lights that station.
  riga = vim.api.nvim_buf_get_lines(buf_servizio, 36, 37, false)[1]
  if not riga:match("^stazione,.*SUSTRA$") then fallisci("riga 37: " .. riga) end
  vim.api.nvim_input("37G")
  attendi(function() return al_cursore(buf_servizio, 37) end, function() return "37G lascia il cursore in " .. dove() end)
  chiedi_al_browser("acceso", "stazione", file_servizio, 37)
  -- The page reloaded (or a second one opened) while the cursor rests: it is lit all the same.
  chiedi_al_browser("ricarica")
  chiedi_al_browser("acceso", "stazione", file_servizio, 37)

  chiudi_browser()
  for _, c in pairs(vim.lsp.get_active_clients()) do vim.lsp.stop_client(c.id) end
end

principale = coroutine.create(function()
  prova()
  vim.cmd("qa!")
end)
riprendi()
