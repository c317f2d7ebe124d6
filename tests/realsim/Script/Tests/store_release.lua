-- Stores leave the aircraft at their release points: at the store's first
-- step its position in the aircraft's frame is the release point, its
-- attitude the aircraft's, and its angular rate the aircraft's with the
-- release's slow turn about x (a pitch). The scenario's wrapper sets StoreRelease.tacc.
dofile("Script/Tests/checks.lua")

local points = {
	{ key = OAPI_KEY["0"], name = "T-Q9-Kessling1", class = "TXV\\T-Q9-Kessling1",
		at = { x = -2.860632, y = -1.121, z = -0.818909 } },
	{ key = OAPI_KEY["0"], name = "T-Q9-Kessling2", class = "TXV\\T-Q9-Kessling2",
		at = { x = 2.860632, y = -1.121, z = -0.818909 } },
	{ key = OAPI_KEY.J, name = "T-Q9-Droptanks", class = "TXV\\T-Q9-Droptanks",
		at = { x = 0, y = 0, z = 0 } },
}
local missileThrustN = 330000
local releasePitchRadS = -0.02

-- The angle between two attitudes, degrees.
local function angleBetween(a, b)
	local trace = a.m11 * b.m11 + a.m21 * b.m21 + a.m31 * b.m31 + a.m12 * b.m12 + a.m22 * b.m22 +
		a.m32 * b.m32 + a.m13 * b.m13 + a.m23 * b.m23 + a.m33 * b.m33
	return math.deg(math.acos(math.max(-1, math.min(1, (trace - 1) / 2))))
end

local aircraft = vessel.get_focusinterface()
local tacc = StoreRelease.tacc
Check.run(aircraft:get_classname() .. " stores at time acceleration " .. tacc, function()
	proc.wait_frames(3)
	oapi.set_tacc(tacc)
	proc.wait_frames(3)
	for _, store in ipairs(points) do
		if store.name ~= "T-Q9-Droptanks" or aircraft:get_propellantcount() == 3 then
			aircraft:send_bufferedkey(store.key)
			local released
			for _ = 1, 10 do
				proc.skip()
				released = vessel.get_interface(store.name)
				if released then break end
			end
			Check.equal(store.name .. " released, in a step of " ..
				string.format("%.4g s", oapi.get_simstep()), true, released ~= nil)
			if released then
				local p = aircraft:global2local(released:get_globalpos())
				local miss = math.sqrt((p.x - store.at.x) ^ 2 + (p.y - store.at.y) ^ 2 + (p.z - store.at.z) ^ 2)
				Check.near(store.name .. " distance from its release point (m)", 0, miss, 1.0)
				Check.near(store.name .. " attitude against the aircraft's (deg)", 0,
					angleBetween(aircraft:get_rotationmatrix(), released:get_rotationmatrix()), 0.1)
				local w, wa = released:get_angvel(), aircraft:get_angvel()
				Check.near(store.name .. " pitch rate, about x (rad/s)", releasePitchRadS, w.x, 1e-4)
				Check.near(store.name .. " yaw rate against the aircraft's (rad/s)", wa.y, w.y, 1e-4)
				Check.near(store.name .. " roll rate against the aircraft's (rad/s)", wa.z, w.z, 1e-4)
				Check.equal(store.name .. " class", store.class, released:get_classname())
			end
		end
	end
	-- The missiles' motors at full thrust below 255 m/s, by their own module.
	Check.frames(3)
	for i = 1, 2 do
		local missile = vessel.get_interface(points[i].name)
		local motor = missile and missile:get_thrusterhandle(0)
		Check.near(points[i].name .. " motor level", 1, motor and missile:get_thrusterlevel(motor), 1e-9)
		Check.near(points[i].name .. " motor thrust (N)", missileThrustN,
			motor and missile:get_thrustermax0(motor), 1e-6)
	end
	local count = vessel.get_count()
	Check.equal("a third missile key taken", 1, aircraft:send_bufferedkey(OAPI_KEY["0"]))
	Check.frames(5)
	Check.equal("vessels after a third missile key", count, vessel.get_count())
end)
