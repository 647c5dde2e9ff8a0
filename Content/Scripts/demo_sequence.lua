-- The demo level's sequence: it waits at the marker "demo_sequence_spot" and shows a short
-- caption while the first seconds of the level run.
local spot
local shownFor = 0

function create()
    shownFor = 0
end

function postLevelLoad(isLoadingFromSave)
    spot = get_Sequence():GetMarker("demo_sequence_spot")
    if isLoadingFromSave then
        shownFor = 0
    end
end

function update()
    shownFor = shownFor + 1
end

function drawUI()
    if spot ~= nil and shownFor < 240 then
        get_Engine():DrawText("Welcome to the demo", spot.X, spot.Y)
    end
end
