-- Neovim 0.7 with its own LSP client on `scenario lsp`, as an author sets it
-- up from doc/editor.md: with the guide's configuration, creates a service
-- description that does not exist yet (`:e Nuova_9-.txt`, paired with
-- Nuova_linea.txt), writes the example's service into it, breaks a field,
-- waits for the diagnostic, asks for a hover and a formatting.
-- Run by prova_neovim.sh; exits 0 when the editor received all it should.
local eseguibile = os.getenv("SCENARIO_ESEGUIBILE")
local cartella = os.getenv("SCENARIO_CARTELLA")
local guida = os.getenv("SCENARIO_GUIDA")
local nuovo = "Nuova_9-.txt"

local function fallisci(messaggio)
  io.stderr:write("FALLITO: " .. messaggio .. "\n")
  vim.cmd("cquit 1")
end

-- The Lua block under "## Neovim" in the guide.
local function configurazione_della_guida()
  local qui = debug.getinfo(1, "S").source:sub(2):match("(.*/)") or "./"
  return dofile(qui .. "guida_neovim.lua")(guida, fallisci)
end

-- The example's service description, line by line, as its bytes are.
local function righe_del_servizio()
  local f = io.open(cartella .. "/Corvignasco_Tirlo_2604-.txt", "rb")
  local testo = f:read("*a")
  f:close()
  local righe = {}
  for r in testo:gmatch("(.-)\r\n") do table.insert(righe, r) end
  return righe
end

local function prova()
  vim.lsp.set_log_level(os.getenv("SCENARIO_LOG_LSP") or "error")
  -- The guide starts `scenario` from the PATH, in the folder of the sources.
  vim.env.PATH = vim.fn.fnamemodify(eseguibile, ":h") .. ":" .. vim.env.PATH
  vim.cmd("cd " .. vim.fn.fnameescape(cartella))
  local pubblicate = {}
  local pubblica = vim.lsp.handlers["textDocument/publishDiagnostics"]
  vim.lsp.handlers["textDocument/publishDiagnostics"] = function(err, result, ctx, config)
    table.insert(pubblicate, result)
    pubblica(err, result, ctx, config)
  end
  local configura, errore = loadstring(configurazione_della_guida())
  if not configura then fallisci("la configurazione della guida: " .. errore) end
  configura()

  -- A file that does not exist yet: the client attaches all the same.
  if vim.fn.filereadable(nuovo) == 1 then fallisci(nuovo .. " c'è già") end
  vim.cmd("edit " .. nuovo)
  if vim.bo.fileformat ~= "dos" then fallisci("fileformat " .. vim.bo.fileformat) end
  if vim.bo.fileencoding ~= "cp1252" then fallisci("fileencoding " .. vim.bo.fileencoding) end
  if not vim.wait(10000, function() return next(vim.lsp.buf_get_clients(0)) ~= nil end, 20) then
    fallisci("nessun client sul file nuovo")
  end
  local id = next(vim.lsp.buf_get_clients(0))
  local uri = vim.uri_from_bufnr(0)
  vim.api.nvim_buf_set_lines(0, 0, -1, false, righe_del_servizio())

  local function ultime()
    for i = #pubblicate, 1, -1 do
      if pubblicate[i].uri == uri then return pubblicate[i] end
    end
  end

  -- Empty when opened, then the example's text: built with Nuova_linea.txt, with the embedded
  -- service's one note (information) alone: its first timetable pair is impossible.
  local function pulite(d)
    return #d == 1 and d[1].severity == 3 and d[1].code == "orario_impossibile"
  end
  if not vim.wait(10000, function() return ultime() ~= nil and pulite(ultime().diagnostics) end, 20) then
    fallisci("diagnostiche sulle sorgenti incorporate: " .. vim.inspect(ultime()))
  end

  -- Line 52 holds the first signal: a "+" before its position.
  local riga = vim.api.nvim_buf_get_lines(0, 51, 52, false)[1]
  if not riga:match("^segnale,    2800,") then fallisci("riga 52: " .. riga) end
  vim.api.nvim_buf_set_lines(0, 51, 52, false, { (riga:gsub("    2800", "   +2800")) })

  local function errore_25()
    local u = ultime()
    return u and #u.diagnostics > 0 and u.diagnostics[1].code == 25
  end
  if not vim.wait(10000, errore_25, 20) then fallisci("nessun errore 25: " .. vim.inspect(ultime())) end
  local d = ultime().diagnostics[1]
  if d.range.start.line ~= 51 or d.range.start.character ~= 11 then fallisci("posto: " .. vim.inspect(d.range)) end
  local viste = vim.diagnostic.get(0)
  if #viste ~= 1 or viste[1].lnum ~= 51 then fallisci("l'editor mostra: " .. vim.inspect(viste)) end

  local hover = vim.lsp.buf_request_sync(0, "textDocument/hover",
    { textDocument = { uri = uri }, position = { line = 52, character = 13 } }, 5000)
  local testo = hover and hover[id] and hover[id].result and hover[id].result.contents.value or ""
  if not testo:find("`posizione`", 1, true) or not testo:find("cella 105", 1, true) then
    fallisci("hover: " .. vim.inspect(hover))
  end

  local formato = vim.lsp.buf_request_sync(0, "textDocument/formatting",
    { textDocument = { uri = uri }, options = { tabSize = 4, insertSpaces = true } }, 5000)
  local modifiche = formato and formato[id] and formato[id].result
  if type(modifiche) ~= "table" or #modifiche == 0 or modifiche[1].newText:sub(1, 19) ~= "numero vetture, 8\r\n" then
    fallisci("formattazione: " .. vim.inspect(formato))
  end
  vim.lsp.util.apply_text_edits(modifiche, 0, "utf-16")
  -- The line after the refused field stays as written.
  local dopo = vim.api.nvim_buf_get_lines(0, 0, 52, false)
  if dopo[2] ~= "numero vetture, 8" or dopo[52] ~= riga:gsub("    2800", "   +2800") or #vim.api.nvim_buf_get_lines(0, 0, -1, false) ~= 93 then
    fallisci("dopo la formattazione: " .. vim.inspect(dopo))
  end

  vim.lsp.stop_client(id)
end

-- A Lua error fails the test at once instead of leaving the editor waiting.
local riuscita, errore = pcall(prova)
if not riuscita then fallisci(tostring(errore)) end
vim.cmd("qa!")
