StoreRelease = { tacc = 1 }
dofile("Script/Tests/store_release.lua")
