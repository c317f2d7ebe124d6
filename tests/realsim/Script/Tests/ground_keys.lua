-- The keys on the ground, parked on the runway with full tanks: the engine,
-- the throttle and afterburner, the flaps, the speed brake, the lights, the
-- refuel key, and the keys the ground refuses (gear, stores, repair without
-- damage); and the time-acceleration cap.
dofile("Script/Tests/checks.lua")

local v = vessel.get_focusinterface()
local class = v:get_classname()
local withTanks = v:get_propellantcount() == 3
local main, boost = v:get_thrusterhandle(0), v:get_thrusterhandle(1)
local anim = { gear = 4, speedBrake = 9, gearLever = 19 }

Check.run(class .. " keys on the ground", function()
	Check.frames(5)

	-- Engine: start is taken, the idle floor follows; stop is not taken.
	Check.equal("E (start) taken", 1, v:send_bufferedkey(OAPI_KEY.E))
	Check.near("main level right after start", 0.0015, v:get_thrusterlevel(main), 1e-9)
	Check.frames(2)
	Check.near("main level at the idle floor", 0.005, v:get_thrusterlevel(main), 1e-9)

	-- Full throttle engages the afterburner, less disengages it.
	v:set_thrustergrouplevel(THGROUP.MAIN, 1)
	Check.frames(2)
	Check.near("afterburner level at full throttle", 1, v:get_thrusterlevel(boost), 1e-9)
	Check.near("afterburner thrust (N)", 300000, v:get_thrustermax0(boost), 1e-6)
	Check.near("main thrust of the normal regime (N)", 440000, v:get_thrustermax0(main), 1e-6)
	v:set_thrustergrouplevel(THGROUP.MAIN, 0.5)
	Check.frames(2)
	Check.near("afterburner level at half throttle", 0, v:get_thrusterlevel(boost), 1e-9)
	Check.near("afterburner thrust at half throttle (N)", 0, v:get_thrustermax0(boost), 1e-6)
	v:set_thrustergrouplevel(THGROUP.MAIN, 0)
	Check.equal("E (stop) passed on to the simulator", 0, v:send_bufferedkey(OAPI_KEY.E))
	Check.near("main level right after stop", 0, v:get_thrusterlevel(main), 1e-9)
	Check.frames(60)

	-- Flaps: a step down twice, a step up, then the full travel each way.
	local function flaps() return v:get_adclevel(AIRCTRL.FLAP) end
	Check.equal("D taken", 1, v:send_bufferedkey(OAPI_KEY.D))
	Check.equal("D again taken", 1, v:send_bufferedkey(OAPI_KEY.D))
	Check.frames(90)
	Check.near("flaps after D, D", 0.5, flaps(), 1e-9)
	Check.equal("S taken", 1, v:send_bufferedkey(OAPI_KEY.S))
	Check.frames(90)
	Check.near("flaps after S", 0.25, flaps(), 1e-9)
	Check.equal("F taken", 1, v:send_bufferedkey(OAPI_KEY.F))
	Check.frames(120)
	Check.near("flaps after F from a quarter (full travel down)", 1, flaps(), 1e-9)
	Check.equal("F again taken", 1, v:send_bufferedkey(OAPI_KEY.F))
	Check.frames(120)
	Check.near("flaps after F from full (full travel up)", 0, flaps(), 1e-9)

	-- Speed brake: 0.005 a step, both ways.
	Check.equal("9 taken", 1, v:send_bufferedkey(OAPI_KEY["9"]))
	Check.frames(100)
	Check.near("speed brake after 100 steps", 0.5, v:get_animation(anim.speedBrake), 0.0051)
	Check.frames(110)
	Check.near("speed brake open", 1, v:get_animation(anim.speedBrake), 1e-9)
	Check.equal("9 again taken", 1, v:send_bufferedkey(OAPI_KEY["9"]))
	Check.frames(210)
	Check.near("speed brake stowed", 0, v:get_animation(anim.speedBrake), 1e-9)

	-- Lights: the switch shows in the saved lines.
	Check.equal("K taken", 1, v:send_bufferedkey(OAPI_KEY.K))
	Check.frames(2)
	Check.equal("LIGHTS saved after K", "1", Check.lineValue(Check.savedBlock(class .. "Lights", v:get_name()), "LIGHTS"))

	-- Refuel, standing: every tank full in the next step.
	for i = 0, v:get_propellantcount() - 1 do
		v:set_propellantmass(v:get_propellanthandle(i), 100)
	end
	Check.equal("8 taken", 1, v:send_bufferedkey(OAPI_KEY["8"]))
	Check.frames(2)
	-- Full, less a step's burn at idle.
	Check.near("internal tank after refuel (kg)", 20000, v:get_propellantmass(v:get_propellanthandle(0)), 0.01)
	if withTanks then
		Check.near("first drop tank after refuel (kg)", 1400, v:get_propellantmass(v:get_propellanthandle(1)), 1e-6)
		Check.near("second drop tank after refuel (kg)", 1400, v:get_propellantmass(v:get_propellanthandle(2)), 1e-6)
	end

	-- Keys the ground refuses: taken, and nothing happens.
	local mass = v:get_mass()
	Check.equal("0 on the ground taken", 1, v:send_bufferedkey(OAPI_KEY["0"]))
	-- The build without drop tanks leaves J to the simulator.
	Check.equal("J on the ground taken", withTanks and 1 or 0, v:send_bufferedkey(OAPI_KEY.J))
	Check.equal("2 without damage taken", 1, v:send_bufferedkey(OAPI_KEY["2"]))
	Check.equal("G on the ground taken", 1, v:send_bufferedkey(OAPI_KEY.G))
	Check.frames(100)
	Check.equal("vessels after 0 and J on the ground", 1, vessel.get_count())
	Check.equal("propellant resources after J on the ground", withTanks and 3 or 1, v:get_propellantcount())
	Check.near("mass after 2 without damage (kg)", mass, v:get_mass(), 1)
	Check.near("gear after G on the ground", 0, v:get_animation(anim.gear), 1e-9)
	Check.near("gear lever after G on the ground", 0, v:get_animation(anim.gearLever), 1e-9)

	-- The time acceleration is capped at 10 in the next step.
	oapi.set_tacc(100)
	Check.frames(2)
	Check.near("time acceleration after 100 was asked", 10, oapi.get_tacc(), 1e-9)
end)
