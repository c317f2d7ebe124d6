-- The scenario save_load.lua saved, loaded again by a freshly loaded module:
-- the lines bring back the raise command (the gear goes up again), the
-- flaps at a half, and the dropped tanks.
dofile("Script/Tests/checks.lua")

local v = vessel.get_focusinterface()
local expected = Check.expected()

Check.run(v:get_classname() .. " loaded again", function()
	-- The simulator's own lines: where it was and its fuel, a few steps on.
	Check.near("internal tank as saved (kg)", expected.fuelKg,
		v:get_propellantmass(v:get_propellanthandle(0)), 1)
	Check.near("altitude as saved (m)", expected.altitudeM, v:get_altitude(), 5)
	Check.frames(100)
	Check.near("gear raised again by its command", 1, v:get_animation(4), 1e-9)
	Check.near("gear lever raised again", 1, v:get_animation(19), 1e-9)
	Check.near("flaps", 0.5, v:get_adclevel(AIRCTRL.FLAP), 1e-9)
	Check.equal("propellant resources", 1, v:get_propellantcount())
	Check.near("drop tanks hidden", 1, v:get_animation(31), 1e-9)
end)
