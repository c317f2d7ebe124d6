-- A hard landing: the aircraft drops from 7.5 m onto the runway with the gear
-- down, meets it at over 10 m/s and collapses its gear; on the ground the
-- crash regime holds it, resting on the collapsed points; the repair key
-- restores the normal regime and the saved lines lose DAMAGE.
dofile("Script/Tests/checks.lua")

local v = vessel.get_focusinterface()
local main = v:get_thrusterhandle(0)
local function emptyMass() return v:get_mass() - v:get_totalpropellantmass() end

Check.run(v:get_classname() .. " hard landing", function()
	local t0 = oapi.get_simtime()
	local fastest = 0
	repeat
		proc.skip()
		fastest = math.min(fastest, v:get_horizonairspeedvector().y)
	until (v:get_groundcontact() and oapi.get_simtime() - t0 > 0.5) or oapi.get_simtime() - t0 > 5
	Check.atLeast("sink rate at touchdown (m/s)", 9.5, -fastest)
	Check.frames(30)
	local cw = v:get_cw()
	Check.near("crash regime: empty mass (kg)", 10.01, emptyMass(), 1e-6)
	Check.near("crash regime: forward drag coefficient", 777, cw.z, 1e-9)
	Check.near("crash regime: backward drag coefficient", 777, cw.zn, 1e-9)
	Check.near("crash regime: lateral drag coefficient", 3, cw.x, 1e-9)
	Check.near("crash regime: vertical drag coefficient", 3, cw.y, 1e-9)
	Check.near("crash regime: main thrust (N)", 0, v:get_thrustermax0(main), 1e-9)
	Check.near("crash regime: main level", 0, v:get_thrusterlevel(main), 1e-9)

	-- At rest on the collapsed points, without sinking or re-arming, once the
	-- touchdown's bounce has died away.
	oapi.set_tacc(10)
	proc.wait_simdt(5)
	local low, high, sink, contact = math.huge, -math.huge, 0, true
	local t1 = oapi.get_simtime()
	while oapi.get_simtime() - t1 < 10 do
		proc.skip()
		local h = v:get_altitude()
		low, high = math.min(low, h), math.max(high, h)
		sink = math.min(sink, v:get_horizonairspeedvector().y)
		contact = contact and v:get_groundcontact()
	end
	Check.within("collapsed: lowest height of the centre of mass over 10 s (m)", 0.3, 1.3, low)
	Check.near("collapsed: rise and fall over 10 s (m)", 0, high - low, 0.05)
	Check.equal("collapsed: ground contact all along", true, contact)
	Check.atLeast("collapsed: vertical speed, never a hard landing's (m/s)", -9.5, sink)
	Check.near("collapsed: empty mass kept (kg)", 10.01, emptyMass(), 1e-6)
	Check.equal("DAMAGE saved while collapsed", "1", Check.lineValue(Check.savedBlock(v:get_classname() .. "Collapsed", v:get_name()), "DAMAGE"))

	-- The repair: the key's values at once, the normal regime once it is done.
	Check.equal("2 taken", 1, v:send_bufferedkey(OAPI_KEY["2"]))
	Check.near("repair key: main thrust (N)", 440000, v:get_thrustermax0(main), 1e-6)
	Check.frames(60)
	cw = v:get_cw()
	Check.near("repaired: empty mass (kg)", 4750, emptyMass(), 1e-6)
	Check.near("repaired: forward drag coefficient", 0.3, cw.z, 1e-9)
	Check.near("repaired: lateral drag coefficient", 0.67, cw.x, 1e-9)
	Check.near("repaired: vertical drag coefficient", 0.92, cw.y, 1e-9)
	Check.near("repaired: main thrust (N)", 440000, v:get_thrustermax0(main), 1e-6)
	Check.equal("DAMAGE saved after the repair", nil, Check.lineValue(Check.savedBlock(v:get_classname() .. "Repaired", v:get_name()), "DAMAGE"))
	proc.wait_simdt(10)
	Check.within("repaired: on its wheels, height of the centre of mass (m)", 1.5, 3,
		v:get_altitude())
	Check.equal("repaired: ground contact", true, v:get_groundcontact())
end)
