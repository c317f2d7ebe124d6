-- Many releases in one simulator process: both builds fly side by side and
-- release every store they carry, and the stores fly on for 200 simulated
-- seconds. The simulator must not fall over, and every vessel must keep a
-- sound state.
dofile("Script/Tests/checks.lua")

local aircraft = { "Vantor", "VantorND" }
local keys = { OAPI_KEY["0"], OAPI_KEY["0"], OAPI_KEY.J }

Check.run("stores released many times in one run", function()
	Check.frames(3)
	for _, key in ipairs(keys) do
		for _, name in ipairs(aircraft) do
			vessel.get_interface(name):send_bufferedkey(key)
		end
		Check.frames(5)
	end
	Check.equal("vessels after the releases", 2 + 3 + 2, vessel.get_count())
	oapi.set_tacc(10)
	proc.wait_simdt(200)
	Check.equal("vessels after 200 s", 2 + 3 + 2, vessel.get_count())
	for i = 0, vessel.get_count() - 1 do
		local v = vessel.get_interface(i)
		local h = v:get_altitude()
		-- Below the mountains' tops, above the planet's centre: a state
		-- that has not run away.
		Check.within(v:get_name() .. " altitude after 200 s (m)", -6.4e6, 1e5, h)
	end
end)
