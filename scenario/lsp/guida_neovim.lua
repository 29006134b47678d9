-- The Lua block under "## Neovim" in the editor's guide, as an author copies
-- it into init.lua; `fallisci` is called with the reason when the guide
-- cannot be read or holds no such block. Shared by the Neovim tests, so that
-- the guide cannot drift from what they run.
return function(guida, fallisci)
  local f = io.open(guida, "rb")
  if not f then return fallisci("la guida non si legge: " .. guida) end
  local testo = f:read("*a")
  f:close()
  local blocco = testo:match("\n## Neovim.-\n```lua\n(.-)\n```")
  if not blocco then return fallisci("nessun blocco lua sotto «## Neovim» in " .. guida) end
  return blocco
end
