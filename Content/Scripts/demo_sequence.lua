-- The demo level's sequence. Its handles are reserved while the chunk runs, so they last as
-- long as the script.
local sequence = get_Sequence(SequenceCode_ScriptedSequence.reserve())
local shownFor = 0

function create()
    shownFor = 0
end

function postLevelLoad(isLoadingFromSave)
    if isLoadingFromSave then
        shownFor = 0
    end
    print("demo_sequence: level loaded")
end

function update()
    shownFor = shownFor + 1
end
