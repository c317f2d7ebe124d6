StoreRelease = { tacc = 10 }
dofile("Script/Tests/store_release.lua")
