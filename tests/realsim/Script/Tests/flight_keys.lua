-- In level flight at 3000 m and 160 m/s: the gear and its lever retract and
-- extend, and the altitude hold engages, holds with the trim law, and lets
-- go below 100 m/s.
dofile("Script/Tests/checks.lua")

local v = vessel.get_focusinterface()
local anim = { gear = 4, gearLever = 19 }
local gearRate = 0.01242  -- per step

-- The trim level the hold sets for a vertical speed w (m/s).
local function trimLaw(w)
	local c = w >= 4 and (w + 0.25) * 1.05 or (w + 3.3) * 1.25
	return -math.max(-10.9, math.min(10.9, c)) / 15
end

Check.run(v:get_classname() .. " keys in flight", function()
	Check.frames(3)
	Check.equal("G in flight taken", 1, v:send_bufferedkey(OAPI_KEY.G))
	Check.frames(40)
	Check.near("gear after 40 steps", 40 * gearRate, v:get_animation(anim.gear), gearRate + 1e-9)
	Check.near("gear lever after 40 steps", 40 * gearRate, v:get_animation(anim.gearLever), gearRate + 1e-9)
	Check.frames(45)
	Check.near("gear up", 1, v:get_animation(anim.gear), 1e-9)
	Check.near("gear lever up", 1, v:get_animation(anim.gearLever), 1e-9)
	Check.equal("G again taken", 1, v:send_bufferedkey(OAPI_KEY.G))
	Check.frames(85)
	Check.near("gear down again", 0, v:get_animation(anim.gear), 1e-9)
	Check.near("gear lever down again", 0, v:get_animation(anim.gearLever), 1e-9)

	-- The hold: engaged by the simulator's own mode, the trim by the law. The
	-- simulator moves the trim towards the level set at 1 per second, so
	-- the law is checked once the hold has settled.
	v:set_navmode(NAVMODE.HOLDALT, true)
	local heldM = v:get_altitude()
	oapi.set_tacc(10)
	local farthest = 0
	local t0 = oapi.get_simtime()
	while oapi.get_simtime() - t0 < 20 do
		proc.skip()
		farthest = math.max(farthest, math.abs(v:get_altitude() - heldM))
	end
	Check.equal("hold altitude engaged", true, v:get_navmode(NAVMODE.HOLDALT))
	Check.near("altitude held for 20 s, farthest from the engaged altitude (m)", 0, farthest, 30)
	oapi.set_tacc(1)
	local worst = 0
	for _ = 1, 60 do
		proc.skip()
		local w = v:get_horizonairspeedvector().y
		worst = math.max(worst, math.abs(v:get_adclevel(AIRCTRL.ELEVATORTRIM) - trimLaw(w)))
	end
	Check.near("trim against its law from the vertical speed, worst of 60 steps", 0, worst, 0.01)

	-- Slowed below 100 m/s: the hold lets go, the trim and hover return to 0.
	v:set_thrustergrouplevel(THGROUP.MAIN, 0)
	local released = false
	local t1 = oapi.get_simtime()
	while oapi.get_simtime() - t1 < 120 and not released do
		proc.skip()
		released = v:get_airspeed() < 100
	end
	Check.equal("slowed below 100 m/s", true, released)
	Check.equal("hold altitude off below 100 m/s", false, v:get_navmode(NAVMODE.HOLDALT))
	Check.near("first hover level after the release", 0, v:get_thrusterlevel(v:get_thrusterhandle(2)), 1e-9)
	Check.near("second hover level after the release", 0, v:get_thrusterlevel(v:get_thrusterhandle(3)), 1e-9)
	Check.frames(90)
	Check.near("trim 1.5 s after the release", 0, v:get_adclevel(AIRCTRL.ELEVATORTRIM), 1e-9)
end)
