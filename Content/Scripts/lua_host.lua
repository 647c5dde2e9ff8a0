-- The sequence's own Lua state; print reaches the console and the log.
local steps = 0
print("lua_host: sandbox", io == nil, os == nil, loadfile == nil, dofile == nil)
function create() print("lua_host: create", nil, true, 1.5) end
function postLevelLoad(fromSave) print("lua_host: level loaded", fromSave) end
function update()
  steps = steps + 1
  if steps % 60 == 0 then print("lua_host: step", steps) end
end
