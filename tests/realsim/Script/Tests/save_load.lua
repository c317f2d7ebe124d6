-- Saving in flight: with the gear raised, the flaps at a half and (with
-- drop tanks) the tanks dropped, the aircraft's saved lines hold its state;
-- the runner then loads the saved scenario again (save_load_reload.lua).
dofile("Script/Tests/checks.lua")

local v = vessel.get_focusinterface()
local withTanks = v:get_propellantcount() == 3

Check.run(v:get_classname() .. " saved", function()
	Check.frames(3)
	v:send_bufferedkey(OAPI_KEY.G)
	v:send_bufferedkey(OAPI_KEY.D)
	v:send_bufferedkey(OAPI_KEY.D)
	if withTanks then v:send_bufferedkey(OAPI_KEY.J) end
	Check.frames(90)
	local lines = Check.saveForReload({
		fuelKg = v:get_propellantmass(v:get_propellanthandle(0)),
		altitudeM = v:get_altitude(),
	})
	local function value(key) return tonumber(Check.lineValue(lines, key)) end
	Check.equal("GEAR saved with the gear up", 1, value("GEAR"))
	Check.equal("GEARLEVER saved with the lever up", 1, value("GEARLEVER"))
	Check.equal("ENG STAT saved with the engine on", 1, value("ENG STAT"))
	Check.near("FLAPS saved", 0.5, value("FLAPS"), 1e-9)
	-- Reals in fixed notation with the stream's precision, 6 decimals after
	-- the tank levels, as our host writes them.
	Check.equal("FLAPS written with the tank levels' 6 decimals", "0.500000",
		Check.lineValue(lines, "FLAPS"))
	Check.equal("LIGHTS saved", 0, value("LIGHTS"))
	Check.equal("TANKS saved", withTanks and 1 or nil, value("TANKS"))
	Check.near("vspd3 saved (struts extended in flight)", 1, value("vspd3"), 1e-9)
	Check.near("vspd6 saved", 1, value("vspd6"), 1e-9)
	Check.equal("FIRSTSET saved", 1, value("FIRSTSET"))
	Check.equal("HIT saved in the air", 1, value("HIT"))
	Check.equal("DAMAGE not saved", nil, value("DAMAGE"))
end)
