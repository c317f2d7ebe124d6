-- A scenario that saved the aircraft on the altitude hold ("NAVMODEALT")
-- brings the hold back at the altitude it loads the aircraft at.
dofile("Script/Tests/checks.lua")

local v = vessel.get_focusinterface()

Check.run(v:get_classname() .. " hold from the scenario", function()
	local loadedM = v:get_altitude()
	Check.frames(3)
	Check.equal("hold altitude engaged", true, v:get_navmode(NAVMODE.HOLDALT))
	oapi.set_tacc(10)
	local farthest = 0
	local t0 = oapi.get_simtime()
	while oapi.get_simtime() - t0 < 20 do
		proc.skip()
		farthest = math.max(farthest, math.abs(v:get_altitude() - loadedM))
	end
	Check.near("altitude held for 20 s, farthest from the loaded altitude (m)", 0, farthest, 30)
end)
