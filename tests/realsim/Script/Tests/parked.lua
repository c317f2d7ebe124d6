-- Parked on the runway with full tanks: for 30 s, once the first steps' new
-- touchdown points have settled (a second), the height of the centre of
-- mass above the runway stays within 0.1 m of our host's at the same time.
dofile("Script/Tests/checks.lua")

local v = vessel.get_focusinterface()

Check.run(v:get_classname() .. " parked against our host", function()
	local host = Check.hostTrace(v:get_name())
	Check.atLeast("samples of our host's trace", 300, #host)
	local t0 = oapi.get_simtime()
	local worst, worstAt = 0, 0
	while oapi.get_simtime() - t0 < 30 do
		proc.skip()
		local t = oapi.get_simtime()
		if t - t0 >= 1 then oapi.set_tacc(10) end
		local row = Check.rowAt(host, t)
		if row and math.abs(row.time_s - t) < 0.02 and t - t0 >= 1 then
			local d = math.abs(v:get_altitude() - row.altitude_m)
			if d > worst then worst, worstAt = d, t end
		end
	end
	Check.near("height against our host's, worst over 30 s (m), at " ..
		string.format("%.2f s", worstAt), 0, worst, 0.1)
end)
